# Debian packages, one per install component (`cpack -G DEB` in a build folder):
#   trigtest         the lab's PCs' program: everything installed without a component of its own
#   trigtest-server  the school service (component server): the program, its systemd unit, an
#                    example configuration, and the scripts that make its user and /etc/trigtest
# Depends come from dpkg-shlibdeps, plus what the programs need that no library link shows.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(_trigtest_debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)

# The program's install() rules name no component, so CMake puts them in its default one.
set(_trigtest_lab_component Unspecified)
if(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME)
    set(_trigtest_lab_component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
endif()
set(CPACK_COMPONENTS_ALL)
if(TRIGTEST_BUILD_UI)
    list(APPEND CPACK_COMPONENTS_ALL ${_trigtest_lab_component})
endif()
if(TARGET trigtest-server)
    list(APPEND CPACK_COMPONENTS_ALL server)
    install(FILES ${_trigtest_debian_dir}/trigtest-server.service DESTINATION lib/systemd/system COMPONENT server)
    install(FILES ${_trigtest_debian_dir}/server.conf.example
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trigtest-server COMPONENT server)
endif()
# A component added later would silently be left out of every package.
get_cmake_property(_trigtest_components COMPONENTS)
foreach(_component IN LISTS _trigtest_components)
    if(NOT _component IN_LIST CPACK_COMPONENTS_ALL)
        message(WARNING "Install component '${_component}' is in no Debian package (cmake/Packaging.cmake)")
    endif()
endforeach()

set(CPACK_PACKAGE_NAME trigtest)
set(CPACK_PACKAGE_VENDOR "trigtest")
set(CPACK_PACKAGE_CONTACT "trigtest maintainers <trigtest@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

string(TOUPPER "${_trigtest_lab_component}" _trigtest_lab)
set(CPACK_DEBIAN_${_trigtest_lab}_PACKAGE_NAME trigtest)
# The windows ask for fonts by their old names and are mapped onto these (src/ui/appearance.cpp):
# Liberation Sans, and Nimbus Sans and Z003 from the URW fonts.
set(CPACK_DEBIAN_${_trigtest_lab}_PACKAGE_DEPENDS "fonts-liberation2, fonts-urw-base35")
set(CPACK_DEBIAN_${_trigtest_lab}_DESCRIPTION
    "Тест по графикам тригонометрических функций для школьного компьютерного класса
Ученики регистрируются, входят и проходят тест: из пяти вариантов случайно
выбирается один, восемь вопросов о графике y = A·f(B·(x + C)) + D, ответы
отмечаются флажками, программа ставит оценку от «2» до «5» и записывает
результат. Учитель смотрит результаты, диаграммы и анализ заданий и сохраняет
их в CSV. Результаты хранятся в папке (своей или общей для класса) или на
сервере школы (пакет trigtest-server).")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME trigtest-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
# adduser makes the service's system user in postinst.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_RECOMMENDS "postgresql")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${_trigtest_debian_dir}/postinst ${_trigtest_debian_dir}/prerm ${_trigtest_debian_dir}/postrm)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "Сервер школы для теста trigtest: учётные записи и результаты в PostgreSQL
Служба trigtest-server одна работает с базой данных PostgreSQL и обслуживает
компьютеры класса (пакет trigtest) по HTTPS: проверяет пароли, выдаёт
варианты, оценивает ответы и записывает каждую попытку. Пакет создаёт
системного пользователя trigtest и папку /etc/trigtest и включает службу
systemd; запускается она, когда администратор напишет
/etc/trigtest/server.conf (пример: /usr/share/doc/trigtest-server/).")

include(CPack)
