# Shared by the X11 and Wine tests (sourced, not run): comparing colours
# read off screenshots.

# apart "r,g,b" "r,g,b": the largest difference of one channel.
apart() {
  local r1 g1 b1 r2 g2 b2 d m=0
  IFS=, read -r r1 g1 b1 <<<"$1"
  IFS=, read -r r2 g2 b2 <<<"$2"
  for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
    d=${d#-}
    [ "$d" -gt "$m" ] && m=$d
  done
  echo "$m"
}
