# Values that tie a build to one auction house. The defaults point at the local demo auction
# house started by scripts/auction-house; a real deployment sets them with -D at configure time.
# The program reads no configuration at run time.
set(TELLVARO_CUSTOMER "Demo-Auktionshaus" CACHE STRING "Customer identifier (caption, configuration lookup)")
set(TELLVARO_DIR_HOST "127.0.0.42" CACHE STRING "Directory database host")
set(TELLVARO_DIR_USER "tv_directory" CACHE STRING "Directory database account")
set(TELLVARO_DIR_DB "tv_directory" CACHE STRING "Directory database name")
set(TELLVARO_DIR_PASSWORD_1 "Dir" CACHE STRING "Directory database password, piece 1")
set(TELLVARO_DIR_PASSWORD_2 "Demo" CACHE STRING "Directory database password, piece 2")
set(TELLVARO_DIR_PASSWORD_3 "2026" CACHE STRING "Directory database password, piece 3")
set(TELLVARO_SQL_PREFIX "SqP!" CACHE STRING "Prefix of the auction-house database password")
set(TELLVARO_FTP_PREFIX "FtP!" CACHE STRING "Prefix of the FTP password")
set(TELLVARO_MAIL_PREFIX "MaP!" CACHE STRING "Prefix of the mail password")
set(TELLVARO_WEB_URL "https://127.0.0.42/" CACHE STRING "Root address of the auction house's web server (its clock)")
set(TELLVARO_MAKER_URL "http://127.0.0.42/" CACHE STRING "Maker's web page opened by the credit lines")
# TLS: required, a server without it is refused before any password goes out. OFF makes a build
# that may talk in clear text to a server that never offered TLS, and says so to the seller. The
# CA file is trusted beside the system's store (empty: the store alone); the default is the CA
# the local auction house keeps in a folder only root may change.
option(TELLVARO_TLS_REQUIRED "Refuse database, FTP, mail and web servers that offer no TLS" ON)
set(TELLVARO_TLS_CA_FILE "/var/lib/tellvaro-auction-house/tls/ca.crt" CACHE STRING
    "CA certificates trusted beside the system's store (PEM), empty for the store alone")
# A build folder configured before TLS was required keeps its old defaults in its cache: clear
# text allowed, a clock and a CA file anyone could forge. Once, TLS is switched on (a build that
# must talk clear sets OFF again with -D) and the clock and CA file still at their old defaults
# move to the new ones.
if(EXISTS ${CMAKE_BINARY_DIR}/CMakeCache.txt AND NOT DEFINED CACHE{TELLVARO_TLS_DEFAULTS_CHECKED})
  set(TELLVARO_TLS_REQUIRED ON CACHE BOOL "Refuse database, FTP, mail and web servers that offer no TLS" FORCE)
  if(TELLVARO_WEB_URL STREQUAL "http://127.0.0.42/")
    set(TELLVARO_WEB_URL "https://127.0.0.42/" CACHE STRING "Root address of the auction house's web server (its clock)" FORCE)
  endif()
  if(TELLVARO_TLS_CA_FILE STREQUAL "/tmp/tellvaro-auction-house/tls/ca.crt")
    set(TELLVARO_TLS_CA_FILE "/var/lib/tellvaro-auction-house/tls/ca.crt" CACHE STRING
        "CA certificates trusted beside the system's store (PEM), empty for the store alone" FORCE)
  endif()
endif()
set(TELLVARO_TLS_DEFAULTS_CHECKED 1 CACHE INTERNAL "The TLS defaults of older build folders were brought up")
# Every auction's start and end comes from the web server's clock: with TLS required it is read
# over https only.
if(TELLVARO_TLS_REQUIRED AND NOT TELLVARO_WEB_URL MATCHES "^[Hh][Tt][Tt][Pp][Ss]://")
  message(FATAL_ERROR "TELLVARO_WEB_URL (${TELLVARO_WEB_URL}) must begin with https:// while "
                      "TELLVARO_TLS_REQUIRED is ON: the program reads the auction house's clock there.")
endif()
mark_as_advanced(TELLVARO_DIR_PASSWORD_1 TELLVARO_DIR_PASSWORD_2 TELLVARO_DIR_PASSWORD_3
                 TELLVARO_SQL_PREFIX TELLVARO_FTP_PREFIX TELLVARO_MAIL_PREFIX)
foreach(v SQL FTP MAIL)
  string(LENGTH "${TELLVARO_${v}_PREFIX}" _len)
  if(NOT _len EQUAL 4)
    message(FATAL_ERROR "TELLVARO_${v}_PREFIX must be four characters long")
  endif()
endforeach()

# Writes the header of the deployment values in scope. Each value becomes a C++ literal of hex
# escapes, one literal per byte, so a quote, a backslash or a line break in a -D value compiles
# and arrives unchanged.
set(_tellvaro_deployment_template ${CMAKE_CURRENT_LIST_DIR}/deployment.h.in)
function(tellvaro_deployment_header out_file)
  foreach(v CUSTOMER DIR_HOST DIR_USER DIR_DB DIR_PASSWORD_1 DIR_PASSWORD_2 DIR_PASSWORD_3
            SQL_PREFIX FTP_PREFIX MAIL_PREFIX WEB_URL MAKER_URL TLS_CA_FILE)
    string(HEX "${TELLVARO_${v}}" _hex)
    string(REGEX REPLACE "(..)" "\\\\x\\1\" \"" _bytes "${_hex}")
    set(TELLVARO_${v}_LITERAL "\"${_bytes}\"")
  endforeach()
  if(TELLVARO_TLS_REQUIRED)
    set(TELLVARO_TLS_REQUIRED_LITERAL true)
  else()
    set(TELLVARO_TLS_REQUIRED_LITERAL false)
  endif()
  configure_file(${_tellvaro_deployment_template} ${out_file} @ONLY)
endfunction()
tellvaro_deployment_header(${CMAKE_BINARY_DIR}/generated/tellvaro/deployment.h)
