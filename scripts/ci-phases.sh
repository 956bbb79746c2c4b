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
    beside_stop
    phase_failed "$name" "$status"
  fi
}

# phase_failed NAME STATUS: the table so far, then the phase that failed; stops the run with its status.
phase_failed() {
  phase_summary
  echo "== phase $1 failed ($2)"
  exit "$2"
}

# beside NAME LOG COMMAND...: starts the command in the background at the lowest priority, in a process group of
# its own, its output kept in LOG; the phases that follow run in the foreground meanwhile and take the processors
# first whenever they want them. beside_wait waits for it, prints its output and records its wall time.
# A new session is also a new scheduling group where the kernel groups tasks by session (autogroup): a nice
# value then only ranks tasks within their own group, and the groups share the processors evenly, so the
# background build would take half of them from the tests. The group itself is given the lowest priority.
QX_BESIDE_PID=""
beside() {
  QX_BESIDE_NAME=$1
  QX_BESIDE_LOG=$2
  shift 2
  QX_BESIDE_START=$(date +%s)
  rm -f "$QX_BESIDE_LOG.status"
  setsid sh -c '{ echo 19 >/proc/self/autogroup; } 2>/dev/null || true
    nice -n 19 "$@" >"$0" 2>&1; echo $? >"$0.status"' "$QX_BESIDE_LOG" "$@" &
  QX_BESIDE_PID=$!
  echo "== phase $QX_BESIDE_NAME started beside the next phases (its output: $QX_BESIDE_LOG)"
}

beside_wait() {
  [ -n "$QX_BESIDE_PID" ] || return 0
  waited=$(date +%s)
  wait "$QX_BESIDE_PID" || true
  QX_BESIDE_PID=""
  status=$(cat "$QX_BESIDE_LOG.status" 2>/dev/null || echo 1)
  cat "$QX_BESIDE_LOG"
  end=$(date +%s)
  QX_PHASES="$QX_PHASES$(printf '%-16s %6d s  (beside; %d s of it waited for)' "$QX_BESIDE_NAME" \
    "$((end - QX_BESIDE_START))" "$((end - waited))")
"
  echo "== phase $QX_BESIDE_NAME: $((end - QX_BESIDE_START)) s"
  if [ "$status" -ne 0 ]; then
    phase_failed "$QX_BESIDE_NAME" "$status"
  fi
}

# Stops what runs beside when a foreground phase fails.
beside_stop() {
  [ -n "$QX_BESIDE_PID" ] || return 0
  kill -TERM "-$QX_BESIDE_PID" 2>/dev/null || true
  wait "$QX_BESIDE_PID" 2>/dev/null || true
  QX_BESIDE_PID=""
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
