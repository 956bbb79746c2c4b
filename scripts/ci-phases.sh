# Sourced by .ci/run: runs named phases, keeps their wall times, and prints them with the slowest tests.
QX_PHASES=""
QX_CI_START=$(date +%s)

# phase NAME COMMAND...: runs the command; a failure prints the table so far and stops the run.
phase() {
  name=$1
  shift
  echo "== phase $name"
  start=$(date +%s)
  status=0
  "$@" || status=$?
  secs=$(($(date +%s) - start))
  QX_PHASES="$QX_PHASES$(printf '%-16s %6d s' "$name" "$secs")
"
  echo "== phase $name: $secs s"
  if [ "$status" -ne 0 ]; then
    phase_summary
    echo "== phase $name failed ($status)"
    exit "$status"
  fi
}

# phase_summary [BUILD...]: the phase table, then the ten slowest tests of each build folder's last run.
phase_summary() {
  echo "== phases on $(nproc) cores"
  printf '%s' "$QX_PHASES"
  printf '%-16s %6d s\n' "total" "$(($(date +%s) - QX_CI_START))"
  for b in "$@"; do
    times="$b/Testing/Temporary/CTestCostData.txt"
    [ -f "$times" ] || continue
    echo "== slowest tests in $b"
    # Cost data lines: name, runs, seconds of the last run.
    awk 'NF == 3 && $2 ~ /^[0-9]+$/ { printf "%8.1f s  %s\n", $3, $1 }' "$times" | sort -rn | head -n 10
  done
}
