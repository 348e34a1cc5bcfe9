# Sourced by the test fixtures' scripts: free_port prints a TCP port of 127.0.0.1 that nothing
# answers on for now, or fails after 50 tries.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    return 1
}
