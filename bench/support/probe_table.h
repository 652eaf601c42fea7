// SPDX-License-Identifier: MIT
#pragma once

// The table the probes that time programs from outside print: one row per
// figure, the median of each program's runs, then the first program's ratio
// to each of the others, its floors; or, given a base, each other program's
// ratio to that one.

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class TProbeTable {
public:
    // The names of `programs`, each with a Name.
    template <class Programs> static std::vector<std::string> NamesOf(const Programs& programs)
    {
        std::vector<std::string> names;
        names.reserve(std::size(programs));
        for (const auto& program : programs)
            names.push_back(program.Name);
        return names;
    }

    // `label` starts every row's name; values are printed with `decimals`.
    TProbeTable(std::vector<std::string> names, std::string label, int decimals)
        : names_(std::move(names))
        , label_(std::move(label))
        , decimals_(decimals)
    {
    }

    // The ratios become each other program's to the one at `index`.
    void SetBase(std::size_t index) { base_ = index; }

    void PrintHeader() const
    {
        std::printf("%-48s", "figure");
        for (const std::string& name : names_)
            std::printf(" %12s", name.c_str());
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (!base_ && i > 0)
                std::printf(" %12s", ("/ " + names_[i]).c_str());
            else if (base_ && i != *base_)
                std::printf(" %12s", (names_[i] + "/" + names_[*base_]).c_str());
        }
        std::printf("\n");
    }

    // One value per program, in the order of the names.
    void PrintRow(const char* figure, const std::vector<double>& values) const
    {
        std::printf("%-48s", (label_ + " " + figure).c_str());
        for (const double value : values)
            std::printf(" %12.*f", decimals_, value);
        const auto ratio = [](double over, double under) { return under > 0 ? over / under : 0.0; };
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!base_ && i > 0)
                std::printf(" %12.3f", ratio(values.front(), values[i]));
            else if (base_ && i != *base_)
                std::printf(" %12.3f", ratio(values[i], values[*base_]));
        }
        std::printf("\n");
    }

    // One row of `value` of each of `programs`.
    template <class Programs, class Value>
    void PrintRow(const char* figure, const Programs& programs, Value value) const
    {
        std::vector<double> values;
        values.reserve(std::size(programs));
        for (const auto& program : programs)
            values.push_back(value(program));
        PrintRow(figure, values);
    }

private:
    std::vector<std::string> names_;
    std::string label_;
    int decimals_;
    std::optional<std::size_t> base_;
};

} // namespace bench
