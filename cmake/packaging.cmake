# What the install puts beside the programs, and the Debian package CPack makes of it:
# cpack -G DEB in the build folder (scripts/package.sh) writes termika_<version>_<arch>.deb.

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

# Debian wants manual pages and the changelog compressed, without a time stamp in them.
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
set(compressed)
foreach(source docs/man/termika.1 docs/man/termika-cli.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${packaging_out}/${name}.gz
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${packaging_out}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed ${packaging_out}/${name}.gz)
endforeach()
add_custom_target(termika_packaging_files ALL DEPENDS ${compressed})

install(FILES ${packaging_out}/termika.1.gz ${packaging_out}/termika-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/apps/termika-cli/termika-cli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME termika-cli)
install(FILES ${CMAKE_SOURCE_DIR}/apps/termika/io.github.termika.Termika.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/NOTICE ${CMAKE_SOURCE_DIR}/packaging/copyright ${packaging_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/termika)

# scripts/package.sh builds the programs first; CPack's install need not build the tests too.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME termika)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Termika developers")
set(CPACK_PACKAGE_CONTACT "Termika developers <termika@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reference of thermodynamic properties of substances")
set(CPACK_PACKAGE_DESCRIPTION "A desktop reference book of the thermodynamic properties of individual
substances, with a reference of the chemical elements (Russian user interface).
Press elements on a periodic table to find the substances made of them; see
their standard values at 298.15 K, polynomials, tables and plots of Cp, Phi,
S and H; evaluate expressions over them; saturated vapour pressure, binary
phase diagrams, reactions and equilibrium composition; import coefficient
files into the user's own database. termika-cli gives the same to scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
