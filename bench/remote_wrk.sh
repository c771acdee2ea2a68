#!/bin/sh
# The HTTP form's current picture under wrk, beside nginx serving the same JPEG (and a copy
# 320 wide, as the station scales it), at 1, 8 and 32 connections: requests/s, p50 and p99,
# CPU per request of the serving process, and the station's main-thread lateness meanwhile
# (goal: p99 under 5 ms). Then the binary form at 32 clients: 700 (current picture) and 738
# (a recording's next frame), each client under an id of its own.
#
# The station and nginx run pinned to the same cores (SERVE_CPUS, default 2,3), wrk and the
# binary clients on others (CLIENT_CPUS, default 4-7), so the two servers meet the same
# machine; CPU per request is the serving process's user and system time over its requests.
#
#   bench/remote_wrk.sh [path/to/remote_server]    (cmake --preset bench && cmake --build
#                                                  --preset bench --target remote_server)
set -eu
serve_cpus=${SERVE_CPUS:-2,3}
client_cpus=${CLIENT_CPUS:-4-7}
root=$(cd "$(dirname "$0")/.." && pwd)
server=${1:-$root/build/bench/bench/remote_server}
binary_client=$(dirname "$server")/remote_binary
duration=${DURATION:-5}
command -v wrk >/dev/null || { echo "wrk missing (scripts/install-deps.sh)" >&2; exit 1; }
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "nginx missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill $nginx_pid 2>/dev/null || true; exec 3>&-; rm -rf "$work"' EXIT
bin_port=18888; http_port=18889; nginx_port=18890

mkfifo "$work/in"
taskset -c "$serve_cpus" "$server" $bin_port $http_port "$work" <"$work/in" >"$work/server.out" 2>&1 &
server_pid=$!
exec 3>"$work/in"
until grep -q ready "$work/server.out"; do sleep 0.1; done

cat >"$work/nginx.conf" <<CONF
daemon off; worker_processes 1; pid $work/nginx.pid; error_log $work/nginx.err;
events { worker_connections 1024; }
http { access_log off; server { listen 127.0.0.1:$nginx_port; root $work; } }
CONF
# nginx must not hold the server's input open.
taskset -c "$serve_cpus" /usr/sbin/nginx -c "$work/nginx.conf" -p "$work" 3>&- &
nginx_pid=$!
sleep 0.5
# The worker answers; the master only waits.
nginx_worker=$(pgrep -P $nginx_pid | head -1)

cpu() { awk '{print $14 + $15}' /proc/$1/stat; }
run() {  # name pid url connections
    before=$(cpu $2)
    out=$(taskset -c "$client_cpus" wrk -t $(( $4 < 4 ? $4 : 4 )) -c $4 -d ${duration}s --latency "$3")
    after=$(cpu $2)
    reqs=$(echo "$out" | awk '/requests in/ {print $1}')
    rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
    p50=$(echo "$out" | awk '$1=="50%" {print $2}')
    p99=$(echo "$out" | awk '$1=="99%" {print $2}')
    ticks=$(getconf CLK_TCK)
    cpu_us=$(awk -v a=$before -v b=$after -v n=$reqs -v t=$ticks 'BEGIN { printf "%.1f", (b-a)/t*1e6/(n>0?n:1) }')
    printf '%-22s %4s %10s %10s %10s %10s\n' "$1" "$4" "$rps" "$p50" "$p99" "$cpu_us"
}
printf '%-22s %4s %10s %10s %10s %10s\n' what conns "req/s" p50 p99 "cpu us/req"
pass="kmi_getcurrentpic?camnum=1&"
for c in 1 8 32; do
    run "station 640" $server_pid "http://127.0.0.1:$http_port/$pass" $c
    run "nginx 640" $nginx_worker "http://127.0.0.1:$nginx_port/pic.jpg" $c
    run "station maxwidth=320" $server_pid "http://127.0.0.1:$http_port/${pass}maxwidth=320&" $c
    run "nginx 320" $nginx_worker "http://127.0.0.1:$nginx_port/pic320.jpg" $c
done
printf '\n%-4s %4s %10s %12s %12s\n' code conns "req/s" p50 p99
for code in 700 738; do
    taskset -c "$client_cpus" "$binary_client" $bin_port $code 32 $duration
done
exec 3>&-
wait $server_pid || echo "remote_server ended with $?" >&2
echo "station main thread lateness p50 p99 max (ms): $(grep lateness "$work/server.out" || cat "$work/server.out")"
