# Writes the page (INPUT to OUTPUT) with its link preview's addresses when the site's address is
# known (SITE_URL, absolute, as previews need): the page's own and its poster's as the image.
# Without it the placeholder line is left empty.
file(READ "${INPUT}" page)
set(preview "")
if(SITE_URL)
  string(REGEX REPLACE "/+$" "" url "${SITE_URL}")
  string(APPEND url "/")
  # Written into attributes: the characters HTML gives a meaning there, as entities.
  string(REPLACE "&" "&amp;" url "${url}")
  string(REPLACE "<" "&lt;" url "${url}")
  string(REPLACE ">" "&gt;" url "${url}")
  string(REPLACE "\"" "&quot;" url "${url}")
  string(REPLACE "'" "&#39;" url "${url}")
  string(CONCAT preview "<meta property=\"og:url\" content=\"${url}\">\n"
                        "<meta property=\"og:image\" content=\"${url}poster.png\">")
endif()
string(REPLACE "<!-- link preview image -->" "${preview}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
