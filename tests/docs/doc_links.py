"""Checks every relative link and image of the project's Markdown files: the file it names
exists, and an anchor (#heading) names a heading of that file as the site renders it.

Usage: doc_links.py ROOT. Prints one line per broken link and exits 1 when there is any."""

import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
INLINE_CODE = re.compile(r"`[^`]*`")
SCHEME = re.compile(r"^[a-z][a-z0-9+.-]*:", re.IGNORECASE)
# Folders of build output and of fetched sources, which hold Markdown files not the project's.
SKIPPED = re.compile(r"^(build[^/]*|\..*|fuzz/build|node_modules)$")


def markdown_files(root):
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        folders[:] = [f for f in folders
                      if not SKIPPED.match(os.path.normpath(os.path.join(relative, f)))
                      and not SKIPPED.match(f)]
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def prose_lines(text):
    """The lines outside code blocks and their numbers."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    "):
            continue
        yield number, line


def slug(heading):
    text = INLINE_CODE.sub(lambda m: m.group(0)[1:-1], heading).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    found = set()
    seen = {}
    with open(path, encoding="utf-8") as f:
        for _, line in prose_lines(f.read()):
            match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not match:
                continue
            base = slug(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
    return found


def broken_links(path, root):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for number, line in prose_lines(text):
        for target in LINK.findall(INLINE_CODE.sub("", line)):
            if SCHEME.match(target):
                continue
            file_part, _, anchor = target.partition("#")
            resolved = (os.path.normpath(os.path.join(os.path.dirname(path), file_part))
                        if file_part else path)
            where = f"{os.path.relpath(path, root)}:{number}: {target}"
            if not os.path.exists(resolved):
                yield f"{where}: no such file"
            elif not os.path.realpath(resolved).startswith(os.path.realpath(root) + os.sep):
                yield f"{where}: outside the project"
            elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                yield f"{where}: no such heading"


def main():
    root = os.path.abspath(sys.argv[1])
    broken = [line for path in markdown_files(root) for line in broken_links(path, root)]
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
