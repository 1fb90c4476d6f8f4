#pragma once
// Result values without exceptions. `Result<T, E>` is tl::expected today; at C++23 this is the one
// line to change to std::expected.
#include <tl/expected.hpp>

#include <utility>

namespace marvex {

template <class T, class E> using Result = tl::expected<T, E>;

// Builds the error side of a Result: `return fail(ContentError::empty());`
template <class E> auto fail(E&& error)
{
    return tl::make_unexpected(std::forward<E>(error));
}

} // namespace marvex
