# End-to-end tests under Wine: bash scripts in tests/wine/e2e/ that run the
# Win32 build (build/win32) in prefixes copied from the test bed's templates.
# They need the bed that tests/wine/with-testbed.sh sets up around ctest (make
# test does that); started without it they fail and say so.  Each test has
# its own prefix, so ctest -j runs them side by side.  Label: wine
# (ctest -L wine runs only these, -LE wine only the unit tests).
set(WINE_E2E_DIR ${CMAKE_SOURCE_DIR}/tests/wine/e2e)

function(add_wine_test name script)
  add_test(NAME ${name} COMMAND bash ${WINE_E2E_DIR}/${script} ${ARGN})
  # Generous: a cold start on a busy 2-core machine; each step has its own timeout.
  set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT 900)
endfunction()

foreach(platform nt 98)
  add_wine_test(wine_msgbox_robot_${platform} msgbox_robot.sh ${platform})
  add_wine_test(wine_setup_invalid_package_${platform} setup_invalid_package.sh ${platform})
  add_wine_test(wine_platform_${platform} platform.sh ${platform})
  add_wine_test(wine_known_folders_${platform} known_folders.sh ${platform})
  add_wine_test(wine_wizard_robot_${platform} wizard_robot.sh ${platform})
endforeach()
add_wine_test(wine_testbed_helpers testbed_helpers.sh)
add_wine_test(wine_testbed_wrapper testbed_wrapper.sh)

# Uninstall mode and the uninstall engine (fixture logs made with supack implode).
foreach(platform nt 98)
  add_wine_test(wine_uninstall_remove_${platform} uninstall_remove.sh ${platform})
  add_wine_test(wine_uninstall_checks_${platform} uninstall_checks.sh ${platform})
  add_wine_test(wine_uninstall_damaged_${platform} uninstall_damaged.sh ${platform})
  add_wine_test(wine_uninstall_stale_${platform} uninstall_stale.sh ${platform})
  add_wine_test(wine_uninstall_restart_${platform} uninstall_restart.sh ${platform})
endforeach()
foreach(platform nt 98)
  # Holds Shift and Ctrl on the shared display: alone, so no other test's program gets the keys.
  add_wine_test(wine_uninstall_full_${platform} uninstall_full.sh ${platform})
  set_tests_properties(wine_uninstall_full_${platform} PROPERTIES RUN_SERIAL TRUE)
endforeach()
add_wine_test(wine_uninstall_product_nt uninstall_product.sh nt)

# Setup loading: package faults, the start-up notice, the floppy hand-over,
# the single-instance rule (test packages assembled with supack implode).
foreach(platform nt 98)
  add_wine_test(wine_loading_invalid_package_${platform} loading_invalid_package.sh ${platform})
  add_wine_test(wine_loading_notice_${platform} loading_notice.sh ${platform})
  add_wine_test(wine_loading_long_path_${platform} loading_long_path.sh ${platform})
  add_wine_test(wine_loading_destinations_${platform} loading_destinations.sh ${platform})
endforeach()
# The same on a prefix presenting itself as Windows 10.
add_wine_test(wine_loading_notice_win10 loading_notice.sh win10)
add_wine_test(wine_loading_floppy loading_floppy.sh)
add_wine_test(wine_loading_single_instance loading_single_instance.sh)

# DLLs planted beside the package under system DLLs' names are never loaded.
foreach(platform nt 98)
  add_wine_test(wine_planted_dlls_${platform} planted_dlls.sh ${platform})
endforeach()

# The packaging tool's Windows build: builds and verifies a package in a
# prefix, the same bytes as the Linux build.
add_wine_test(wine_supack_win32 supack_win32.sh)
# supack.exe extract: names that are one file on Windows, 2.5 GB streamed.
add_wine_test(wine_supack_win32_extract supack_win32_extract.sh)

# The wizard: banner, pages, preconditions, the directory page, AutoMode
# (packages built with supack build).
foreach(platform nt 98)
  foreach(test banner pages preconditions directory auto finish install)
    add_wine_test(wine_wizard_${test}_${platform} wizard_${test}.sh ${platform})
  endforeach()
endforeach()

# The uninstaller registration, the driver service and the restart, called
# on their own through registration_fixture.exe.
foreach(platform nt 98)
  add_wine_test(wine_registration_units_${platform} registration_units.sh ${platform})
endforeach()
foreach(platform nt 98)
  add_wine_test(wine_registration_drivers_${platform} registration_drivers.sh ${platform})
endforeach()

# Installed-copy detection for upgrades (fixture logs made with supack implode).
foreach(platform nt 98)
  add_wine_test(wine_installed_copy_${platform} installed_copy.sh ${platform})
endforeach()

# The starter project of supack new in the real wizard; keeps the pictures
# of the packager's guide (scripts/update-guide-images.sh copies them).
add_wine_test(wine_guide_pictures_nt guide_pictures.sh nt)
# Its screenshots are of the shared display: alone, so no other test's window is in them.
set_tests_properties(wine_guide_pictures_nt PROPERTIES RUN_SERIAL TRUE)
# The same starter installed unattended and removed by its stored command.
foreach(platform nt 98)
  add_wine_test(wine_roundtrip_starter_${platform} roundtrip_starter.sh ${platform})
endforeach()

# The round trip: setup.exe installs a supack-built package, registers it,
# and the stored command removes it again.
foreach(platform nt 98)
  foreach(mode hand auto)
    add_wine_test(wine_roundtrip_example_${platform}_${mode} roundtrip_example.sh ${platform} ${mode})
  endforeach()
endforeach()
foreach(platform nt 98)
  add_wine_test(wine_roundtrip_cases_${platform} roundtrip_cases.sh ${platform})
endforeach()
foreach(platform nt 98)
  add_wine_test(wine_roundtrip_upgrade_${platform} roundtrip_upgrade.sh ${platform})
  add_wine_test(wine_roundtrip_reinstall_${platform} roundtrip_reinstall.sh ${platform})
endforeach()
# A package signed with osslsigncode that installs fresh or upgrades its own installation.
foreach(platform nt 98)
  add_wine_test(wine_roundtrip_signed_${platform} roundtrip_signed.sh ${platform})
endforeach()
foreach(platform nt 98)
  # Holds Shift and Ctrl on the shared display: alone, so no other test's program gets the keys.
  add_wine_test(wine_roundtrip_full_${platform} roundtrip_full.sh ${platform})
  set_tests_properties(wine_roundtrip_full_${platform} PROPERTIES RUN_SERIAL TRUE)
endforeach()

# The copy sequence: the example product unattended, the sequence's
# failures, C items against installed versions, cancels during copying.
foreach(platform nt 98)
  add_wine_test(wine_engine_example_${platform} engine_example.sh ${platform})
  add_wine_test(wine_engine_failures_${platform} engine_failures.sh ${platform})
  add_wine_test(wine_engine_versions_${platform} engine_versions.sh ${platform})
  add_wine_test(wine_engine_cancel_${platform} engine_cancel.sh ${platform})
  add_wine_test(wine_engine_processors_${platform} engine_processors.sh ${platform})
endforeach()

# The scenario matrix: whole runs of packages built with supack, on each
# presentation, the system compared before and after.
foreach(platform nt 98 win10)
  foreach(test install cancel failures restart)
    add_wine_test(wine_matrix_${test}_${platform} matrix_${test}.sh ${platform})
  endforeach()
endforeach()
foreach(platform nt 98 win10)
  # Holds Shift and Ctrl on the shared display: alone, so no other test's program gets the keys.
  add_wine_test(wine_matrix_full_removal_${platform} matrix_full_removal.sh ${platform})
  set_tests_properties(wine_matrix_full_removal_${platform} PROPERTIES RUN_SERIAL TRUE)
endforeach()

# Nothing lost: the stored log's format, roll-backs that put back what was
# there, the journal that undoes an interrupted run.
foreach(platform nt 98)
  add_wine_test(wine_undo_golden_log_${platform} undo_golden_log.sh ${platform})
  add_wine_test(wine_undo_rollback_${platform} undo_rollback.sh ${platform})
  # The kill matrix: setup_faults.exe ended after each change in turn.
  add_wine_test(wine_undo_kill_${platform} undo_kill.sh ${platform})
endforeach()

# Silent deployment: "/S", "/D=", "/LOG=" and the quiet uninstall command,
# each run watched for windows by the robot.
foreach(platform nt 98 win10)
  add_wine_test(wine_silent_deploy_${platform} silent_deploy.sh ${platform})
endforeach()

# One run of a product at a time; restart lines; a changed log refused.
foreach(platform nt 98)
  add_wine_test(wine_product_guard_${platform} product_guard.sh ${platform})
endforeach()
