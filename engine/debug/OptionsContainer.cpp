/*
 * Builds option definitions for the debug panel, writes integers through their callbacks, and
 * sorts options into groups for display. The three public add methods each fill a definition for
 * one kind and pass it to Add, which owns the storage. GroupOptions copies the category names but
 * only points at the definitions, so its result must not outlive the container or a later addition
 * to it.
 */
#include "engine/debug/OptionsContainer.h"

#include <algorithm>

namespace engine::debug {

// The returned reference lets the caller set further fields such as the range or increment. Finish
// with it before adding another option, since growing the vector can move the elements.
OptionDefinition& OptionsContainer::Add(OptionDefinition option) {
    _options.push_back(std::move(option));
    return _options.back();
}

OptionDefinition& OptionsContainer::AddReadOnly(std::string category, std::string label,
                                                std::function<std::string()> getter, int sortPriority) {
    OptionDefinition o;
    o.category = std::move(category);
    o.label = std::move(label);
    o.sortPriority = sortPriority;
    o.kind = OptionKind::Text;
    o.getText = std::move(getter);
    return Add(std::move(o));
}

OptionDefinition& OptionsContainer::AddInteger(std::string category, std::string label,
                                               std::function<int()> getter, std::function<void(int)> setter,
                                               int sortPriority) {
    OptionDefinition o;
    o.category = std::move(category);
    o.label = std::move(label);
    o.sortPriority = sortPriority;
    o.kind = OptionKind::Integer;
    o.getInt = std::move(getter);
    o.setInt = std::move(setter);
    return Add(std::move(o));
}

OptionDefinition& OptionsContainer::AddAction(std::string category, std::string label,
                                              std::function<void()> action, int sortPriority) {
    OptionDefinition o;
    o.category = std::move(category);
    o.label = std::move(label);
    o.sortPriority = sortPriority;
    o.kind = OptionKind::Action;
    o.action = std::move(action);
    return Add(std::move(o));
}

bool OptionsContainer::SetInteger(const OptionDefinition& option, long long value) {
    if (option.kind != OptionKind::Integer || !option.setInt)
        return false;
    // std::clamp needs its bounds in order, so a range given as 10 to 0 works as 0 to 10.
    const long long lo = std::min(option.minValue, option.maxValue);
    const long long hi = std::max(option.minValue, option.maxValue);
    // Clamping happens in long long before the cast: 2147483648 with the default range becomes
    // 2147483647 instead of overflowing int. The setter runs before the notification so that
    // listeners read the new value.
    option.setInt(static_cast<int>(std::clamp(value, lo, hi)));
    NotifyPropertyChanged(option.PropertyName());
    return true;
}

std::vector<OptionGroup> GroupOptions(const OptionsContainer& container) {
    std::vector<OptionGroup> groups;
    for (const auto& option : container.Options()) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const OptionGroup& g) { return g.category == option.category; });
        if (it == groups.end()) {
            groups.push_back({option.category, {}});
            // The push may have reallocated the vector, so the iterator is taken afresh.
            it = groups.end() - 1;
        }
        it->options.push_back(&option);
    }
    for (auto& g : groups)
        std::stable_sort(g.options.begin(), g.options.end(),
                         [](const OptionDefinition* a, const OptionDefinition* b) {
                             return a->sortPriority < b->sortPriority;
                         });
    return groups;
}

}  // namespace engine::debug
