# Pane bundles: the folders the print dialog loads as plug-ins.
#
# zki_pane_bundle(NAME <Name> IDENTIFIER <bundle id> FACTORY <symbol>
#                 FACTORY_UUID <uuid> SOURCES <file>...
#                 [LIBS <lib>...] [PCFILENAMES <name>...] [RESOURCES <file>...]
#                 [DESTINATION <dir>])
#
# Builds the target <Name>, a shared library that carries its own copy of the
# system's static libraries (LIBS), links the platform library dynamically and
# exports nothing but the factory <symbol>, and lays out
#
#   <DESTINATION>/<Name>.plugin/Contents/Info.plist
#                                       /MacOS/<Name>
#                                       /PrinterList.plist
#                                       /Resources/English.lproj/*.strings
#                                       /Resources/<Name>.rsrc
#                                       /Resources/<other resources>
#
# DESTINATION defaults to <build>/bundles. Info.plist names the factory under
# the print-dialog-extension plug-in type; PrinterList.plist lists the
# accepted *PCFileName values under "PCFILENAME" (written only when
# PCFILENAMES is given). Among RESOURCES, *.strings files go to
# English.lproj, a *.rsrc file becomes the bundle's resource file <Name>.rsrc,
# and anything else (files or folders) is copied into Resources as it is.

# The print-dialog-extension plug-in type (kPDEPlugInTypeIDStr in
# Platform/PrintCore/PMPrintingDialogExtensions.h).
set(ZKI_PDE_PLUGIN_TYPE_UUID "E2885034-F4A6-4AD9-869D-FA957A4181D5")
set(ZKI_BUNDLES_DIR "${CMAKE_BINARY_DIR}/bundles")

function(_zki_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(zki_pane_bundle)
  cmake_parse_arguments(A "" "NAME;IDENTIFIER;FACTORY;FACTORY_UUID;DESTINATION"
                        "SOURCES;LIBS;PCFILENAMES;RESOURCES" ${ARGN})
  foreach(required NAME IDENTIFIER FACTORY FACTORY_UUID SOURCES)
    if(NOT A_${required})
      message(FATAL_ERROR "zki_pane_bundle: ${required} is required")
    endif()
  endforeach()
  if(NOT A_DESTINATION)
    set(A_DESTINATION "${ZKI_BUNDLES_DIR}")
  endif()
  set(name "${A_NAME}")
  string(TOUPPER "${A_FACTORY_UUID}" factory_uuid)
  set(contents "${A_DESTINATION}/${name}.plugin/Contents")
  set(staging "${CMAKE_CURRENT_BINARY_DIR}/${name}.bundle")

  # The executable.
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY "${contents}/MacOS"
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${A_LIBS} zkiplatform)
  # Only the factory leaves the bundle: everything else, the copies of the
  # system's libraries included, binds inside it, so that two bundles in one
  # process never see each other's functions or globals.
  set(version_script "${staging}/exports.map")
  file(WRITE "${version_script}.in" "{\n  global:\n    ${A_FACTORY};\n  local:\n    *;\n};\n")
  configure_file("${version_script}.in" "${version_script}" COPYONLY)
  target_link_options(${name} PRIVATE "LINKER:--version-script=${version_script}")
  if(NOT ZKI_SANITIZE AND NOT ZKI_TSAN)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${version_script}")

  # Info.plist.
  _zki_xml_escape(identifier "${A_IDENTIFIER}")
  set(info "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n")
  string(APPEND info "\t<key>CFBundleDevelopmentRegion</key>\n\t<string>English</string>\n")
  string(APPEND info "\t<key>CFBundleExecutable</key>\n\t<string>${name}</string>\n")
  string(APPEND info "\t<key>CFBundleIdentifier</key>\n\t<string>${identifier}</string>\n")
  string(APPEND info "\t<key>CFBundleInfoDictionaryVersion</key>\n\t<string>6.0</string>\n")
  string(APPEND info "\t<key>CFBundleName</key>\n\t<string>${name}</string>\n")
  string(APPEND info "\t<key>CFBundlePackageType</key>\n\t<string>BNDL</string>\n")
  string(APPEND info "\t<key>CFBundleSignature</key>\n\t<string>ZKI1</string>\n")
  string(APPEND info "\t<key>CFBundleVersion</key>\n\t<string>1.0</string>\n")
  string(APPEND info "\t<key>CFPlugInDynamicRegistration</key>\n\t<false/>\n")
  string(APPEND info "\t<key>CFPlugInFactories</key>\n\t<dict>\n")
  string(APPEND info "\t\t<key>${factory_uuid}</key>\n\t\t<string>${A_FACTORY}</string>\n\t</dict>\n")
  string(APPEND info "\t<key>CFPlugInTypes</key>\n\t<dict>\n")
  string(APPEND info "\t\t<key>${ZKI_PDE_PLUGIN_TYPE_UUID}</key>\n\t\t<array>\n")
  string(APPEND info "\t\t\t<string>${factory_uuid}</string>\n\t\t</array>\n\t</dict>\n")
  string(APPEND info "</dict>\n</plist>\n")
  file(WRITE "${staging}/Info.plist.in" "${info}")
  configure_file("${staging}/Info.plist.in" "${staging}/Info.plist" COPYONLY)

  set(outputs)
  macro(_zki_bundle_copy src dst)
    add_custom_command(OUTPUT "${dst}"
      COMMAND ${CMAKE_COMMAND} -E copy "${src}" "${dst}"
      DEPENDS "${src}"
      COMMENT "Bundle ${name}: ${dst}"
      VERBATIM)
    list(APPEND outputs "${dst}")
  endmacro()

  _zki_bundle_copy("${staging}/Info.plist" "${contents}/Info.plist")

  # PrinterList.plist.
  if(A_PCFILENAMES)
    set(list "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n")
    string(APPEND list "\t<key>PCFILENAME</key>\n\t<array>\n")
    foreach(pc ${A_PCFILENAMES})
      _zki_xml_escape(pc "${pc}")
      string(APPEND list "\t\t<string>${pc}</string>\n")
    endforeach()
    string(APPEND list "\t</array>\n</dict>\n</plist>\n")
    file(WRITE "${staging}/PrinterList.plist.in" "${list}")
    configure_file("${staging}/PrinterList.plist.in" "${staging}/PrinterList.plist" COPYONLY)
    _zki_bundle_copy("${staging}/PrinterList.plist" "${contents}/PrinterList.plist")
  endif()

  # Resources.
  foreach(res ${A_RESOURCES})
    get_filename_component(res "${res}" ABSOLUTE)
    get_filename_component(base "${res}" NAME)
    if(IS_DIRECTORY "${res}")
      # A folder resource is copied whole; a stamp stands for it.
      file(GLOB_RECURSE files CONFIGURE_DEPENDS "${res}/*")
      set(stamp "${staging}/${base}.stamp")
      add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} -E remove_directory "${contents}/Resources/${base}"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${res}" "${contents}/Resources/${base}"
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS ${files}
        COMMENT "Bundle ${name}: ${contents}/Resources/${base}"
        VERBATIM)
      list(APPEND outputs "${stamp}")
    elseif(base MATCHES "\\.strings$")
      _zki_bundle_copy("${res}" "${contents}/Resources/English.lproj/${base}")
    elseif(base MATCHES "\\.rsrc$")
      _zki_bundle_copy("${res}" "${contents}/Resources/${name}.rsrc")
    else()
      _zki_bundle_copy("${res}" "${contents}/Resources/${base}")
    endif()
  endforeach()

  add_custom_target(${name}_layout DEPENDS ${outputs})
  add_dependencies(${name} ${name}_layout)
  set_property(GLOBAL APPEND PROPERTY ZKI_PANE_BUNDLES "${name}")
endfunction()

# zki_pane_tests(<Name> SOURCES <file>... [LIBS <lib>...] [LABEL <label>])
#
# The tests of the pane bundle <Name>: the executable <name>_tests (the name
# in lower case) from every *.cpp of tests/<Name>, compiled together with the
# pane's own SOURCES (every deliverable has its own class named UI_Panel)
# and the job-ticket log every test program keeps, and linked with the
# system's libraries, the platform and LIBS.
# It is built after the bundle and uses the laid-out bundle for its
# resources: <NAME>_BUNDLE_DIR names its folder, ZKI_TEST_DATA_DIR the tests
# folder. Each test case becomes a CTest test carrying the label (the name
# in lower case unless LABEL is given). Nothing is made without test sources.
function(zki_pane_tests name)
  cmake_parse_arguments(A "" "LABEL" "SOURCES;LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  string(TOLOWER "${name}" lower)
  string(TOUPPER "${name}" upper)
  if(NOT A_LABEL)
    set(A_LABEL "${lower}")
  endif()
  set(target "${lower}_tests")
  add_executable(${target} ${A_SOURCES} ${test_sources}
    ${CMAKE_SOURCE_DIR}/tests/common/zki_job_ticket_log.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${target} PRIVATE zkiutils zkiplatform ${A_LIBS}
    GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    ZKI_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests"
    ZKI_SHARED_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/common/data"
    ${upper}_BUNDLE_DIR="${ZKI_BUNDLES_DIR}/${name}.plugin")
  add_dependencies(${target} ${name})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    # Listing a program's tests under the sanitizers on a busy machine takes
    # longer than the default 5 seconds; a test may take 120 (scripts/test).
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${A_LABEL})
endfunction()
