'use strict';
// A level carried in its link: '#level=' and then the level's document compressed with the
// browser's deflate-raw and written in base64url without padding. The page reads such a link
// before its other '#' forms.
const levelLink = {
  PREFIX: 'level=',
  // The most a link carries, compressed; a larger level is offered as a download instead.
  MAX_COMPRESSED_BYTES: 32 * 1024,
  TITLE: 'Shared level',

  // The payload of an address's hash, or null when it carries no level.
  payloadOf(hash) {
    const text = hash.startsWith('#') ? hash.slice(1) : hash;
    return text.startsWith(this.PREFIX) ? text.slice(this.PREFIX.length) : null;
  },

  async compress(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  },

  toBase64Url(bytes) {
    let binary = '';
    const chunk = 0x8000;
    for (let i = 0; i < bytes.length; i += chunk)
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  },

  // The bytes of a payload; throws on a character base64url has not.
  fromBase64Url(payload) {
    if (!/^[A-Za-z0-9_-]*$/.test(payload))
      throw new Error('the link holds characters a level link has not');
    const base64 = payload.replace(/-/g, '+').replace(/_/g, '/');
    const binary = atob(base64 + '='.repeat((4 - base64.length % 4) % 4));
    return Uint8Array.from(binary, c => c.charCodeAt(0));
  },

  // The document a payload carries, read up to maxBytes so that a small link cannot unpack into
  // more than a scene file may hold; throws saying why it cannot be read.
  async decode(payload, maxBytes) {
    const compressed = this.fromBase64Url(payload);
    if (compressed.length > this.MAX_COMPRESSED_BYTES)
      throw new Error('a link carries at most ' + this.MAX_COMPRESSED_BYTES / 1024 + ' KB');
    const reader = new Blob([compressed]).stream()
        .pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      let result;
      try {
        result = await reader.read();
      } catch (error) {
        throw new Error('the link is cut short or damaged');
      }
      if (result.done)
        break;
      length += result.value.length;
      if (length > maxBytes) {
        reader.cancel();
        throw new Error('the level is larger than the ' + maxBytes + ' bytes a scene file may have');
      }
      parts.push(result.value);
    }
    return new TextDecoder().decode(await new Blob(parts).arrayBuffer());
  },

  // The link's payload for a document, or null with the compressed size when it is too large.
  async encode(text) {
    const compressed = await this.compress(text);
    if (compressed.length > this.MAX_COMPRESSED_BYTES)
      return {payload: null, compressedBytes: compressed.length};
    return {payload: this.toBase64Url(compressed), compressedBytes: compressed.length};
  },
};

// The page's side, on its app, address and status line: Share puts the running level's link in
// the address bar (and on the clipboard where the browser lets it); a level too large for a link
// is offered as a download instead.
async function shareLevel() {
  const text = app.levelDocument();
  if (!text) {
    showStatus('This world holds what a scene file cannot: it cannot be shared.', true);
    return;
  }
  const {payload, compressedBytes} = await levelLink.encode(text);
  if (payload === null) {
    offerLevelDownload(text, compressedBytes);
    return;
  }
  const link = location.pathname + '#' + levelLink.PREFIX + payload;
  history.replaceState(null, '', link);
  address.running = link;
  const copied = navigator.clipboard ?
      await navigator.clipboard.writeText(location.href).then(() => true, () => false) : false;
  showStatus(copied ? 'The link to this level is copied and in the address bar.' :
                      'The link to this level is in the address bar.', false);
}

function offerLevelDownload(text, compressedBytes) {
  showStatus('This level is ' + Math.ceil(compressedBytes / 1024) + ' KB compressed, more than ' +
             'the ' + levelLink.MAX_COMPRESSED_BYTES / 1024 + ' KB a link carries. ', true);
  const offer = document.createElement('button');
  offer.type = 'button';
  offer.id = 'download-level';
  offer.textContent = 'Download it';
  offer.addEventListener('click', () => {
    const blob = new Blob([text], {type: 'application/json'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'level.json';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });
  statusLine.appendChild(offer);
}

// Opens the level a link carries; a link the page cannot read, or a level the library refuses,
// says why and leaves what runs.
async function openSharedLevel(payload) {
  let text;
  try {
    text = await levelLink.decode(payload, app.maxFileBytes());
  } catch (error) {
    showStatus('This link carries no level the page can read: ' + error.message + '.', true);
    return;
  }
  const previous = address.file;
  address.file = location.pathname + '#' + levelLink.PREFIX + payload;
  const error = app.openLevel(text, levelLink.TITLE);
  if (error) {
    address.file = previous;
    showStatus(levelLink.TITLE + ': ' + error, true);
  }
}
