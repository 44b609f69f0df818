#ifndef KESTREVANE_TOOLS_CLIENT_IMAGECLASSES_H
#define KESTREVANE_TOOLS_CLIENT_IMAGECLASSES_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "src/rpc_class_list.h"

namespace kestrevane {

namespace image_classes_detail {

#define KV_CLASS_NAME(Class) #Class,
inline constexpr std::string_view kRegistered[] = {KV_RPC_CLASSES(KV_CLASS_NAME)};
#undef KV_CLASS_NAME
inline constexpr std::size_t kCount = sizeof kRegistered / sizeof kRegistered[0] + 1;

// The listing's order: the last registered first, Base (registered before them all) last.
constexpr std::array<std::string_view, kCount> in_listing_order() {
    std::array<std::string_view, kCount> names{};
    for (std::size_t i = 0; i + 1 < kCount; ++i) names[i] = kRegistered[kCount - 2 - i];
    names[kCount - 1] = "Base";
    return names;
}

}  // namespace image_classes_detail

// The classes the image registers, in the order its full listing names them (Base last), from
// the firmware's own list (src/rpc_class_list.h). The board itself is the authority; the client
// checks these class by class when so many objects exist that the 255 characters of the full
// listing end before the classes do.
inline constexpr std::array<std::string_view, image_classes_detail::kCount> kImageClasses =
    image_classes_detail::in_listing_order();

// The classes' part of a full listing: what a lone line feed is answered with when no object exists.
inline std::string image_class_listing() {
    std::string listing;
    for (std::string_view name : kImageClasses) (listing += listing.empty() ? "" : " ") += name;
    return listing;
}

}  // namespace kestrevane

#endif
