# Runs the configure-time check of VANTOR_SERVER_ENDPOINT on a table of endpoints:
#   cmake -DVANTOR_CMAKE_DIR=<source>/cmake -P ServerEndpointCheck.cmake
include("${VANTOR_CMAKE_DIR}/VantorServerEndpoint.cmake")

set(accepted
    "https://www.vireon.example/api/rpc2.php"
    "https://www.example.com:8443/api/rpc2.php"
    "https://www.example.com"
    "https://www.example.com?x=1")
set(refused
    "http://www.example.com/api/rpc2.php"
    "HTTP://www.example.com/"
    "ftp://www.example.com/"
    "www.example.com/api/rpc2.php"
    "https:///nohost"
    "https://user@www.example.com/"
    "https://www.example.com:1@other.example/"
    "https://www.example.com:port/"
    "https://www.exa mple.com/"
    "https://www.example.com/a b"
    "https://www.example.com/\"quoted"
    "https://www.example.com\\@other.example/"
    "")

set(failures "")
foreach(endpoint IN LISTS accepted)
    vantor_server_endpoint_error("${endpoint}" error)
    if(error)
        string(APPEND failures "\n  refused: ${endpoint} (${error})")
    endif()
endforeach()
foreach(endpoint IN LISTS refused)
    vantor_server_endpoint_error("${endpoint}" error)
    if(NOT error)
        string(APPEND failures "\n  accepted: ${endpoint}")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "The endpoint check got these wrong:${failures}")
endif()
