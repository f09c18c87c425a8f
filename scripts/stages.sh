# Sourced by the CI scripts: `stage NAME COMMAND...` runs a command and records how long it took.
#   stages_begin FILE   start a record (FILE is written anew)
#   stage NAME CMD...   run CMD; "NAME SECONDS" is appended to FILE, and printed
#   stages_end          append and print the total
stages_begin() {
  stages_file="$1"
  stages_start=$SECONDS
  mkdir -p "$(dirname "$stages_file")"
  : >"$stages_file"
}

stage() {
  local name="$1" begin=$SECONDS
  shift
  echo "== $name"
  "$@"
  printf '%s\t%d\n' "$name" $((SECONDS - begin)) >>"$stages_file"
  echo "== $name: $((SECONDS - begin)) s"
}

stages_end() {
  printf '%s\t%d\n' "total" $((SECONDS - stages_start)) >>"$stages_file"
  echo "== total: $((SECONDS - stages_start)) s"
}
