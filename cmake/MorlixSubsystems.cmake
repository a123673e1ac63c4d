# Each subsystem folder under src/ is a library of its own: morlix_<name> for its core (QtCore,
# QtNetwork and the libraries it names; never QtGui or QtWidgets) and morlix_<name>_forms for the
# windows in its forms/ folder. Each declares the subsystems it uses, and morlix_check_subsystems()
# refuses any cycle among those declarations, so the layers cannot come to depend on each other.
#
# morlix_subsystem(NAME name
#                  [SOURCES core sources...] [DEPENDS subsystems...] [LIBS other libraries...]
#                  [FORMS forms sources...] [FORMS_DEPENDS subsystems...] [FORMS_LIBS other libraries...])
#
# FORMS_DEPENDS names subsystems whose forms part the forms use (their core comes with them); a forms
# part always has its own core. A subsystem without sources still gets its targets (INTERFACE ones),
# so adding its first file is a matter of listing it.

function(_morlix_subsystem_library target sources links libs)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${links} PRIVATE ${libs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${links} ${libs})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  endif()
endfunction()

function(morlix_subsystem)
  cmake_parse_arguments(S "" "NAME" "SOURCES;DEPENDS;LIBS;FORMS;FORMS_DEPENDS;FORMS_LIBS" ${ARGN})
  set(core_links morlix_build_options Qt6::Core Qt6::Network)
  foreach(dep IN LISTS S_DEPENDS)
    list(APPEND core_links morlix_${dep})
  endforeach()
  _morlix_subsystem_library(morlix_${S_NAME} "${S_SOURCES}" "${core_links}" "${S_LIBS}")
  set_property(GLOBAL APPEND PROPERTY MORLIX_SUBSYSTEMS ${S_NAME})
  set_property(GLOBAL PROPERTY MORLIX_DEPENDS_${S_NAME} ${S_DEPENDS} ${S_FORMS_DEPENDS})
  set_property(GLOBAL PROPERTY MORLIX_CORE_DEPENDS_${S_NAME} ${S_DEPENDS})
  set_property(GLOBAL PROPERTY MORLIX_FORMS_DEPENDS_${S_NAME} ${S_FORMS_DEPENDS})

  if(NOT MORLIX_CORE_ONLY)
    set(forms_links morlix_${S_NAME} Qt6::Gui Qt6::Widgets)
    foreach(dep IN LISTS S_FORMS_DEPENDS)
      if(TARGET morlix_${dep}_forms)
        list(APPEND forms_links morlix_${dep}_forms)
      else()
        list(APPEND forms_links morlix_${dep})
      endif()
    endforeach()
    _morlix_subsystem_library(morlix_${S_NAME}_forms "${S_FORMS}" "${forms_links}" "${S_FORMS_LIBS}")
    set_property(GLOBAL APPEND PROPERTY MORLIX_FORMS_TARGETS morlix_${S_NAME}_forms)
  endif()
  set_property(GLOBAL APPEND PROPERTY MORLIX_CORE_TARGETS morlix_${S_NAME})
endfunction()

# The parts visited for cycles are each subsystem's core ("name") and its forms ("name/forms"): a core
# part depends on the cores it declares; a forms part on its own core and on the forms parts it
# declares. So a subsystem's windows may use a subsystem whose core uses this one's core (the trading
# panel owns the tracking connection, whose order texts use the trading vocabulary): the libraries
# still form no cycle.
function(_morlix_part_depends part out)
  if(part MATCHES "^(.+)/forms$")
    set(name ${CMAKE_MATCH_1})
    get_property(forms_deps GLOBAL PROPERTY MORLIX_FORMS_DEPENDS_${name})
    set(deps ${name})
    foreach(dep IN LISTS forms_deps)
      list(APPEND deps ${dep}/forms)
    endforeach()
  else()
    get_property(deps GLOBAL PROPERTY MORLIX_CORE_DEPENDS_${part})
  endif()
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

function(_morlix_visit_subsystem part path)
  string(REPLACE "/" "__" key "${part}")
  get_property(state GLOBAL PROPERTY MORLIX_VISIT_${key})
  if(state STREQUAL "done")
    return()
  endif()
  if(state STREQUAL "active")
    list(APPEND path ${part})
    list(FIND path ${part} first)
    list(SUBLIST path ${first} -1 cycle)
    string(REPLACE ";" " -> " cycle "${cycle}")
    message(FATAL_ERROR "Subsystems depend on each other in a cycle: ${cycle}")
  endif()
  string(REGEX REPLACE "/forms$" "" name "${part}")
  get_property(known GLOBAL PROPERTY MORLIX_SUBSYSTEMS)
  if(NOT name IN_LIST known)
    message(FATAL_ERROR "${path} depends on ${name}, which is no subsystem")
  endif()
  set_property(GLOBAL PROPERTY MORLIX_VISIT_${key} active)
  _morlix_part_depends(${part} deps)
  foreach(dep IN LISTS deps)
    _morlix_visit_subsystem(${dep} "${path};${part}")
  endforeach()
  set_property(GLOBAL PROPERTY MORLIX_VISIT_${key} done)
endfunction()

# Fails the configuration when the declared dependencies of the subsystems' parts form a cycle, and writes them to subsystem-depends.txt in the build folder, for
# scripts/check-layers.sh to hold the includes against: a line "name: dependencies" for each core part
# and "name/forms: dependencies" for the core and forms parts together.
function(morlix_check_subsystems)
  get_property(subsystems GLOBAL PROPERTY MORLIX_SUBSYSTEMS)
  set(listing "")
  foreach(name IN LISTS subsystems)
    _morlix_visit_subsystem(${name} "")
    _morlix_visit_subsystem(${name}/forms "")
    get_property(core_deps GLOBAL PROPERTY MORLIX_CORE_DEPENDS_${name})
    get_property(deps GLOBAL PROPERTY MORLIX_DEPENDS_${name})
    list(REMOVE_DUPLICATES deps)
    string(REPLACE ";" " " core_deps "${core_deps}")
    string(REPLACE ";" " " deps "${deps}")
    string(APPEND listing "${name}: ${core_deps}\n${name}/forms: ${deps}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/subsystem-depends.txt "${listing}")
endfunction()
