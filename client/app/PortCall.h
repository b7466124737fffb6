#pragma once

// A call into a port that later work fills: skipped while the port is not attached, a question then
// answering 0 or false.
template <class Port, class R, class... Params, class... Args>
R CallPort(Port* port, R (Port::*op)(Params...), Args... args) {
    if (!port) return R();
    return (port->*op)(args...);
}
