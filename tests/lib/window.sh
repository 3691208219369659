# Shared helpers for tests and scripts that drive the real application window under Xvfb.
# Source this file; it needs BUILD_DIR (the build folder). Exits 77 (skipped) without Xvfb.

TESTBED_BIN="${BUILD_DIR:?BUILD_DIR must name the build folder}/Testbed/testbed"
SCREEN_SIZE="${SCREEN_SIZE:-1280x800x24}"

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "Xvfb or xdotool missing: skipped"
  exit 77
fi

window_tmp="$(mktemp -d)"
xvfb_pid=""
app_pid=""
WINDOW=""

stop_all() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$window_tmp"
}
trap stop_all EXIT

# Starts a private X server on a free display number. Without -noreset the server resets each
# time its last client leaves, as every xdotool call does while the application starts, and drops
# the application's connection if it comes in meanwhile ("failed to open display").
start_display() {
  exec 9>"$window_tmp/displayfd"
  Xvfb -displayfd 9 -screen 0 "$SCREEN_SIZE" -nolisten tcp -noreset >"$window_tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$window_tmp/displayfd" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$window_tmp/displayfd")"
}

# Whether the X server still runs, and what it said: for a failure to reach the display.
display_state() {
  if kill -0 "$xvfb_pid" 2>/dev/null; then echo "(Xvfb on $DISPLAY runs)"; else echo "(Xvfb on $DISPLAY has ended)"; fi
  cat "$window_tmp/xvfb.log"
}

# Runs a program of ours that opens a GL context. TESTBED_PRELOAD names libraries kept loaded in
# it: the sanitizer run keeps the GL driver mapped until exit, so that leak reports can name it.
run_gl_program() {
  if [ -n "${TESTBED_PRELOAD:-}" ]; then LD_PRELOAD="$TESTBED_PRELOAD" "$@"; else "$@"; fi
}

# Starts the application in FOLDER (by default the one that holds its data files) with the
# arguments that follow, and waits for its window.
# A watcher process waits for it and keeps its exit status for wait_exit; app_pid is the
# application itself.
start_app() {
  local folder="${1:-$BUILD_DIR/Testbed}"
  [ $# -gt 0 ] && shift
  rm -f "$window_tmp/app.pid" "$window_tmp/app.status"
  WINDOW=""
  (
    cd "$folder" || exit
    # exec, so that app_pid is the application itself and killing it ends it.
    LD_PRELOAD="${TESTBED_PRELOAD:-}" exec "$TESTBED_BIN" "$@" &
    echo $! >"$window_tmp/app.pid"
    wait $!
    echo $? >"$window_tmp/app.status.new"
    mv "$window_tmp/app.status.new" "$window_tmp/app.status"
  ) >"$window_tmp/app.log" 2>&1 &
  for _ in $(seq 500); do
    [ -s "$window_tmp/app.pid" ] && break
    sleep 0.01
  done
  app_pid="$(cat "$window_tmp/app.pid" 2>/dev/null)"
  [ -n "$app_pid" ] || fail "the application did not start: $(cat "$window_tmp/app.log")"
  # Waits for as long as the application lives, up to a minute: a loaded machine may take many
  # seconds to start it, and one that died says so at once.
  local deadline=$((SECONDS + 60))
  while [ -z "$WINDOW" ] && [ "$SECONDS" -lt "$deadline" ]; do
    WINDOW="$(xdotool search --name '^Box2D Version' 2>/dev/null | head -n1 || true)"
    [ -n "$WINDOW" ] && break
    kill -0 "$app_pid" 2>/dev/null ||
      fail "the application ended before its window appeared: $(app_output) $(display_state)"
    sleep 0.05
  done
  [ -n "$WINDOW" ] ||
    fail "the application window did not appear within a minute: $(app_output) $(display_state)"
  sleep 0.5
}

app_output() { cat "$window_tmp/app.log"; }

# The application writes where it drew each named control of its panel into this file; the
# helpers below find a control there by its name ("Pause", "Path", "Keys", "Fixture 0/Friction").
export TESTBED_PANEL_LOG="$window_tmp/panel.log"

# Finds the named control as the last frame drew it, waiting up to 10 s for it to be drawn, and
# sets CONTROL_LEFT, CONTROL_TOP, CONTROL_WIDTH, CONTROL_HEIGHT, its centre CONTROL_X and
# CONTROL_Y, and CONTROL_REGION (WxH+X+Y for the image helpers). Fails when it never is.
find_control() {
  local rect=""
  for _ in $(seq 200); do
    rect="$(awk -v name="$1" '{ n = $5; for (i = 6; i <= NF; i++) n = n " " $i }
      n == name { print $1, $2, $3, $4; exit }' "$TESTBED_PANEL_LOG" 2>/dev/null)"
    [ -n "$rect" ] && break
    sleep 0.05
  done
  [ -n "$rect" ] || fail "the panel drew no control named '$1'"
  read -r CONTROL_LEFT CONTROL_TOP CONTROL_WIDTH CONTROL_HEIGHT <<<"$rect"
  CONTROL_X=$((CONTROL_LEFT + CONTROL_WIDTH / 2))
  CONTROL_Y=$((CONTROL_TOP + CONTROL_HEIGHT / 2))
  CONTROL_REGION="${CONTROL_WIDTH}x${CONTROL_HEIGHT}+${CONTROL_LEFT}+${CONTROL_TOP}"
}

# Turns the wheel over the panel (5 down, 4 up) until it has scrolled to its end or its top.
scroll_panel() {
  xdotool mousemove --window "$WINDOW" 1050 400 2>/dev/null
  for _ in $(seq 20); do xdotool click "$1" 2>/dev/null; sleep 0.03; done
  sleep 0.4
}

window_height() { xdotool getwindowgeometry "$WINDOW" | awk -F'[x ]' '/Geometry/ { print $NF }'; }

# Clicks the middle of the named control; fails when that is not inside the window.
click_control() {
  find_control "$1"
  [ "$CONTROL_Y" -ge 0 ] && [ "$CONTROL_Y" -lt "$(window_height)" ] ||
    fail "the panel's '$1' is out of the window, at y = $CONTROL_Y"
  click_at "$CONTROL_X" "$CONTROL_Y"
}

# Replaces the text of the named field with TEXT (Ctrl+A held, as the panel reads keys once a
# frame), without pressing Return.
type_into() {
  click_control "$1"
  hold_key ctrl+a 0.15
  xdotool type --window "$WINDOW" --delay 20 "$2" 2>/dev/null
}

fail() {
  echo "FAIL: $*"
  exit 1
}

send_key() { xdotool key --window "$WINDOW" "$@" 2>/dev/null; }
click_at() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1 2>/dev/null; }

# Registry row (from 0) of the scene with this name, as the headless runner lists them; nothing
# when no scene has that name.
scene_row() {
  local line
  line="$("$BUILD_DIR/tools/testbed-run/testbed-run" --list | grep -nxF "$1" | cut -d: -f1)"
  [ -n "$line" ] && echo $((line - 1))
}

# Holds a key down for the given seconds.
hold_key() {
  xdotool keydown --window "$WINDOW" "$1" 2>/dev/null
  sleep "$2"
  xdotool keyup --window "$WINDOW" "$1" 2>/dev/null
}

# Presses ] n times so the scene of registry row n runs.
select_scene() {
  for _ in $(seq "$1"); do send_key bracketright; sleep 0.05; done
  sleep 0.3
}

screenshot() { import -window root "$1" 2>/dev/null; }

# Takes screenshots into $SHOT until the command that follows holds for it, for up to 15 s; fails
# when it never does. The command reads "$SHOT".
SHOT=""
until_shown() {
  SHOT="$window_tmp/now.png"
  for _ in $(seq 150); do
    screenshot "$SHOT"
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Mean of a channel (red, green, blue) over a region WxH+X+Y of a screenshot, 0..255.
region_mean() {
  convert "$1" -crop "$2" +repage -format "%[fx:int(255*mean.$3)]" info:
}

# Waits up to 10 s for the application to exit and prints its status.
wait_exit() {
  for _ in $(seq 200); do
    if [ -s "$window_tmp/app.status" ]; then
      cat "$window_tmp/app.status"
      app_pid=""
      return
    fi
    sleep 0.05
  done
  echo "still running"
}

# Number of pixels of exactly colour R,G,B in region WxH+X+Y of a screenshot.
count_colour() {
  convert "$1" -crop "$2" +repage -fill black +opaque "rgb($3)" -fill white -opaque "rgb($3)" \
    -format "%[fx:int(mean*w*h+0.5)]" info:
}

# Number of pixels that differ between two screenshots within region WxH+X+Y.
pixels_changed() {
  crops_differ "$1" "$3" "$2" "$3"
}

# Number of pixels that differ between region R1 of image A and region R2 of image B.
crops_differ() {
  convert "$1" -crop "$2" +repage "$window_tmp/crop-a.png"
  convert "$3" -crop "$4" +repage "$window_tmp/crop-b.png"
  compare -metric AE "$window_tmp/crop-a.png" "$window_tmp/crop-b.png" null: 2>&1 | cut -d' ' -f1
}

# Bounding box "X Y W H" of what is drawn in the scene viewport below the text lines.
content_box() {
  convert "$1" -crop 940x660+0+40 +repage -fuzz 5% -trim -format "%X %Y %w %h" info: | tr -d '+'
}

# Panel and scene regions of the 1152 x 720 window.
PANEL_REGION="200x720+952+0"
SCENE_REGION="952x720+0+0"
TITLE_REGION="300x20+0+0"
SCENE_LIST_REGION="190x24+957+22"
# The scene list's box, and the first row and row height of its open list.
SCENE_LIST_BOX="1050 33"
SCENE_LIST_FIRST_ROW="1012 58"
SCENE_LIST_ROW_HEIGHT=17
# The number fields: "FIELD_REGION PLUS_X PLUS_Y" each.
VEL_ITERS_FIELD="56x18+960+52 1053 61"
POS_ITERS_FIELD="56x18+960+75 1053 84"
HERTZ_FIELD="56x18+960+98 1053 107"
TEXT_COLOUR="230,153,153"
