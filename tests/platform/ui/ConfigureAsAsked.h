// A request for a window's place, size or stacking that a test's window manager carries
// out as asked, as a window manager does for a window it does not frame.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace UiTest {

inline void ConfigureAsAsked(xcb_connection_t* connection, const xcb_configure_request_event_t& request) {
    std::vector<std::uint32_t> values;
    const std::pair<std::uint16_t, std::uint32_t> fields[] = {{XCB_CONFIG_WINDOW_X, static_cast<std::uint32_t>(request.x)},
                                                              {XCB_CONFIG_WINDOW_Y, static_cast<std::uint32_t>(request.y)},
                                                              {XCB_CONFIG_WINDOW_WIDTH, request.width},
                                                              {XCB_CONFIG_WINDOW_HEIGHT, request.height},
                                                              {XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width},
                                                              {XCB_CONFIG_WINDOW_SIBLING, request.sibling},
                                                              {XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode}};
    for (const auto& [field, value] : fields)
        if (request.value_mask & field) values.push_back(value);
    xcb_configure_window(connection, request.window, request.value_mask, values.data());
}

}  // namespace UiTest
