// SPDX-License-Identifier: MIT
#pragma once

// What the storm's parts share: the window under the storm, its seeded random
// numbers, the action under way and the ones before it, and the report of a
// failure, which names the seed and the action so that the same run replays.

#include "tests/support/window_support.h"
#include "ui/triangle.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace storm {

// splitmix64: the same numbers from a seed on every machine and library.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed)
        : state_(seed)
    {
    }
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <class T> const T& Pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

private:
    std::uint64_t state_;
};

enum TControlIndex { BoxA, BoxB, BoxC, Compute, Clear, ControlCount };
inline const char* const ControlNames[]
    = { "EditBoxA", "EditBoxB", "EditBoxC", "ButtonCompute", "ButtonClear" };

// What an action makes the program do, as a user expects it.
enum class TEffect { None, Compute, Clear, Copy };

class TSession {
public:
    explicit TSession(std::uint64_t seed)
        : Seed(seed)
        , Random(seed)
    {
    }

    const std::uint64_t Seed;
    TRandom Random;
    TFormTriangle* Form = nullptr;
    // The number of the action under way, and what it does in words.
    int Action = 0;
    std::string Description;
    // The last actions, for the failure report.
    std::deque<std::string> History;

    void Note(std::string what) { Description = std::move(what); }
    [[noreturn]] void Fail(const std::string& what) const;

    QWidget* Widget(int control) const;
    // The control that has the keyboard focus, or -1.
    int FocusedControl() const;
    std::string FocusName() const;
    // Keys go where the keyboard focus is; a window without one takes them itself.
    QWidget* FocusTarget() const { return KeyTarget(*Form); }
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Makes the window the active one again, as the desktop does when another
    // window or a menu goes away.
    void Reactivate();
};

} // namespace storm
