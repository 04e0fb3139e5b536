# Sourced by the whole-process bench scripts: starts the sample print service on a free port of
# 127.0.0.1 over "$work/samples" and sets service_pid, host and key (the service's secret).
# Usage: start_sample_service BUILD_DIR WORK_DIR
start_sample_service() {
  local build=$1 work=$2
  key=5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B
  "$build/tools/print-service/vxprint-service" --port=0 --data="$work/data" --samples="$work/samples" --key=$key \
    >"$work/service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 600); do
    grep -q '^listening on' "$work/service.log" && break
    sleep 0.1
  done
  host=$(sed -n 's/^listening on //p' "$work/service.log")
}
