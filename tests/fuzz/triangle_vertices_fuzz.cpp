// SPDX-License-Identifier: MIT
// TriangleVertices over any 32-bit sides and client sizes, and RoundHalfEven
// over any double. The sanitizers catch undefined behaviour; the checks catch
// corners that leave the drawing's extent or stray from the oracle's apex.
//
// Input: one mode byte, then little-endian fields. Mode bit 0 clear: sides A,
// B, C and client width and height as five 32-bit values. Set: sides as three
// bytes taken modulo 101 (so 0..100, around the accepted range), then width
// and height. The eight bytes after that are a double for RoundHalfEven.
// Missing bytes read as zero.

#include "evaluation/triangle_geometry.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/oracle/oracle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    template <typename T> T Take()
    {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        if (n > 0) {
            std::memcpy(bytes, data_, n);
        }
        data_ += n;
        size_ -= n;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

std::int32_t Wrapped(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

bool Accepted(const TTriangleSides& s)
{
    return oracle::IsAccepted(oracle::VerdictOf(s.A, s.B, s.C));
}

void CheckRounding(double value)
{
    const std::int32_t rounded = RoundHalfEven(value);
    FUZZ_CHECK(RoundHalfEven(value) == rounded);
    if (std::isnan(value)) {
        FUZZ_CHECK(rounded == 0);
        return;
    }
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    if (value >= 2147483647.5) {
        FUZZ_CHECK(rounded == kMax);
        return;
    }
    if (value <= -2147483648.5) {
        FUZZ_CHECK(rounded == kMin);
        return;
    }
    // Inside the range every double here is exact as the distance to an
    // integer: nearest, and on a tie the even one.
    const double distance = std::fabs(value - static_cast<double>(rounded));
    FUZZ_CHECK(distance <= 0.5);
    FUZZ_CHECK(distance < 0.5 || rounded % 2 == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader reader(data, size);
    const auto mode = reader.Take<std::uint8_t>();
    TTriangleSides sides;
    if ((mode & 1U) == 0) {
        sides.A = reader.Take<std::int32_t>();
        sides.B = reader.Take<std::int32_t>();
        sides.C = reader.Take<std::int32_t>();
    } else {
        sides.A = reader.Take<std::uint8_t>() % 101;
        sides.B = reader.Take<std::uint8_t>() % 101;
        sides.C = reader.Take<std::uint8_t>() % 101;
    }
    const auto width = reader.Take<std::int32_t>();
    const auto height = reader.Take<std::int32_t>();

    const TTriangleCorners corners = TriangleVertices(sides, width, height);
    FUZZ_CHECK(TriangleVertices(sides, width, height) == corners);

    const std::int32_t mid = width / 2;
    const std::int32_t baseY = Wrapped(std::int64_t { height } - 1);
    FUZZ_CHECK(corners[0].X == mid && corners[0].Y == baseY);
    FUZZ_CHECK(corners[1].X == Wrapped(std::int64_t { mid } + sides.A) && corners[1].Y == baseY);

    if (Accepted(sides)) {
        // Offsets of the apex from the left corner, modulo 2^32 as the
        // coordinates are.
        const std::int32_t apexX = Wrapped(std::int64_t { corners[2].X } - mid);
        const std::int32_t apexY = Wrapped(std::int64_t { baseY } - corners[2].Y);
        FUZZ_CHECK(apexX >= -98 && apexX <= 99);
        FUZZ_CHECK(apexY >= 0 && apexY <= 99);
        // Only a flat triple, one side the sum of the other two, lies on the base row.
        const bool flat = sides.A + sides.B == sides.C || sides.A + sides.C == sides.B
            || sides.B + sides.C == sides.A;
        FUZZ_CHECK((apexY == 0) == flat);
        FUZZ_CHECK(apexY <= sides.B);
        // And it stands where exact integer arithmetic puts it.
        const oracle::TApex exact = oracle::ExactApex(sides.A, sides.B, sides.C);
        FUZZ_CHECK(apexX == exact.X && apexY == exact.Y);
    }

    CheckRounding(reader.Take<double>());
    return 0;
}
