# The Debian package (cpack -G DEB), with the maintainer scripts beside this
# file. Its paths are those of the installed tree: the package installs under
# the prefix that the build was configured with (scripts/package: /usr).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${HUX_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_CONTACT "HUXEXTDB_SL323 maintainers <root@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SL 323 external-database plug-in of a hydrological telemetry host")
# The summary above is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "HUXEXTDB_SL323 writes the real-time rain and water-level samples of a
 telemetry host into an external database laid out by SL 323-2005, through
 unixODBC, and keeps a cache of every station's readings.
 .
 The package holds the plug-in, the host program huxhost that feeds it a
 station network and a replay of samples, its service unit, the deployment
 check sl323check and the SL 323 schemas for SQLite, PostgreSQL and MariaDB.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The libraries' packages come from dpkg-shlibdeps; what the programs need
# beyond them: the SQLite driver that the host database and the station
# caches open by default, and adduser for the service's user.
# dpkg-shlibdeps finds the private libraries in the staged tree through the
# programs' RUNPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libsqliteodbc")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "unixodbc, odbc-postgresql, sqlite3, logrotate, qt6-qpa-plugins, fonts-arphic-gbsn00lp, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-mariadb, postgresql, mariadb-server")

set(hux_debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
foreach(script postinst prerm postrm)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/${script}.in ${hux_debian_dir}/${script} @ONLY)
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/conffiles.in ${hux_debian_dir}/conffiles @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${hux_debian_dir}/postinst ${hux_debian_dir}/prerm ${hux_debian_dir}/postrm ${hux_debian_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
