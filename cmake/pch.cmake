# Precompiled headers: the standard and third-party headers that most sources read, parsed once per target
# instead of once per source. Only where each source compiles on its own (the sanitizer build): a unity file
# already reads them once. They never hold a header of this repository, so a source that lacks one of its own
# includes still fails to compile.
# Included once CMAKE_UNITY_BUILD is known; the fuzz build includes the header list alone.
if(NOT DEFINED QUINDAREX_PCH)
  if(CMAKE_UNITY_BUILD)
    set(QUINDAREX_PCH OFF)
  else()
    set(QUINDAREX_PCH ON)
  endif()
endif()
set(QX_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cstdint> <cstring> <deque> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <span> <string> <string_view> <system_error> <thread> <utility> <variant> <vector>
    <nlohmann/json.hpp>
    <boost/asio/any_completion_handler.hpp> <boost/asio/async_result.hpp> <boost/asio/awaitable.hpp>
    <boost/asio/bind_cancellation_slot.hpp> <boost/asio/cancellation_signal.hpp> <boost/asio/co_spawn.hpp>
    <boost/asio/defer.hpp> <boost/asio/detached.hpp> <boost/asio/io_context.hpp> <boost/asio/post.hpp>
    <boost/asio/steady_timer.hpp> <boost/asio/strand.hpp> <boost/asio/this_coro.hpp>
    <boost/asio/use_awaitable.hpp>)
set(QX_PCH_TEST_HEADERS ${QX_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# Two small libraries own the precompiled headers, one for the modules and one for the test programs; every
# other target reuses theirs, so each is parsed once per build. The compiler accepts a precompiled header only
# from a compilation with the same options: every source of the build is compiled with -pthread, as the test
# programs are.
function(qx_precompiled_header_owners)
  if(NOT QUINDAREX_PCH)
    return()
  endif()
  add_compile_options(-pthread)
  set(stub ${CMAKE_BINARY_DIR}/generated/pch_owner.cpp)
  file(WRITE ${stub} "")
  add_library(qx_pch_module STATIC ${stub})
  target_link_libraries(qx_pch_module PRIVATE nlohmann_json::nlohmann_json Boost::headers)
  target_precompile_headers(qx_pch_module PRIVATE ${QX_PCH_HEADERS})
  add_library(qx_pch_test STATIC ${stub})
  target_link_libraries(qx_pch_test PRIVATE nlohmann_json::nlohmann_json Boost::headers GTest::gtest GTest::gmock)
  target_precompile_headers(qx_pch_test PRIVATE ${QX_PCH_TEST_HEADERS})
endfunction()

# Gives a target the precompiled headers of its kind (qx_pch_module or qx_pch_test) when they are on.
function(qx_precompile target owner)
  if(QUINDAREX_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

