# The build-time server endpoint must be an https URL whose authority is a plain host name with an
# optional port, the only form the server client accepts; it is compiled in as a C string, so it
# holds no blanks, quotes or backslashes either.
function(vantor_server_endpoint_error endpoint out_var)
    set(error "")
    if(NOT endpoint MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?([/?#]|$)")
        set(error "must be an https URL with a plain host name and an optional port")
    elseif(endpoint MATCHES "[ \t\r\n\"\\\\]")
        set(error "must not hold blanks, quotes or backslashes")
    endif()
    set(${out_var} "${error}" PARENT_SCOPE)
endfunction()
