# Libraries from Debian's packages that the runtime calls; Tools/install-dependencies.sh
# installs them.
find_package(Threads REQUIRED)

add_library(korva_dependencies INTERFACE)
target_link_libraries(korva_dependencies INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
