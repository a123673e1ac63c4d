#pragma once

#include <QByteArrayView>

#include <array>
#include <cstddef>

namespace morlix::server {

// What a request asked for, as the metrics label it: a fixed set, so that no path a client makes up
// can add a series.
enum class ServedEndpoint {
    ConfigIni,
    CodeList,
    Notice,
    Quote,
    Chart,
    Online,
    Login,
    UserInfo,
    Money,
    Stocks,
    Order,
    OrderList,
    DealList,
    Community,
    Health,
    Metrics,
    Other,
};

inline constexpr std::size_t servedEndpointCount = static_cast<std::size_t>(ServedEndpoint::Other) + 1;

// The label of each endpoint, in the order of the enumeration.
const std::array<const char*, servedEndpointCount>& servedEndpointLabels();

// The endpoint of an application site's "dll/" name ("wt.dll"); Other for a name the sites do not serve.
ServedEndpoint applicationEndpointOf(QByteArrayView dllName);

} // namespace morlix::server
