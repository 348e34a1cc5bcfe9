# Sourced by the test fixtures' scripts: free_port prints a TCP port of 127.0.0.1 that nothing
# answers on for now, or fails after 50 tries.
free_port() {
    local port low=32768 high=60999
    # Never from the kernel's range for outgoing connections: a port a client holds at that
    # moment answers nothing, yet cannot be listened on.
    read -r low high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
    for _ in $(seq 50); do
        port=$((10000 + RANDOM % 40000))
        if [ "$port" -ge "$low" ] && [ "$port" -le "$high" ]; then continue; fi
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}
