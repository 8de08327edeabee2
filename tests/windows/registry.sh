# The registry as wine's reg reads it, for the tests' shell scripts (sourced).

# reg_value KEY [VALUE-NAME]: the data of the value under KEY (a full key, HKCR\... or
# HKLM\...; the default value when no name), or nothing.
reg_value() {
  local args=("$1")
  if [ $# -gt 1 ]; then args+=(/v "$2"); else args+=(/ve); fi
  wine reg query "${args[@]}" 2>/dev/null | tr -d '\r' | awk -F'    ' 'NF>=4 {print $4}' || true
}
# reg_exists KEY: whether KEY is there.
reg_exists() { wine reg query "$1" >/dev/null 2>&1; }
