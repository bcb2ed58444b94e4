#pragma once
// A set of options shown by the debug options panel: read-only texts, editable integers and
// actions, each under a category with a label and a sort number. Values are read and written
// through the callbacks at the moment the panel shows or changes them; the container only
// describes them. A container announces that a value changed elsewhere with PropertyChanged, so an
// open panel shows the new value.

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/event/Event.h"

namespace engine::debug {

enum class OptionKind { Text, Integer, Action };

struct OptionDefinition {
    std::string category;
    std::string label;
    int sortPriority = 0;
    OptionKind kind = OptionKind::Text;
    std::function<std::string()> getText;  // Text
    std::function<int()> getInt;           // Integer
    std::function<void(int)> setInt;       // Integer; none makes the integer read-only
    std::function<void()> action;          // Action
    int minValue = INT_MIN;
    int maxValue = INT_MAX;
    int increment = 1;
    // The name PropertyChanged uses for this option; the label unless set.
    std::string propertyName;

    const std::string& PropertyName() const { return propertyName.empty() ? label : propertyName; }
    bool ReadOnly() const { return kind == OptionKind::Integer ? !setInt : kind == OptionKind::Text; }
};

class OptionsContainer {
public:
    virtual ~OptionsContainer() = default;

    const std::vector<OptionDefinition>& Options() const { return _options; }

    // Raised with the property name when a value changed (by the panel or by anyone else).
    Event<const std::string&> PropertyChanged;
    void NotifyPropertyChanged(const std::string& name) { PropertyChanged.Raise(name); }

    OptionDefinition& AddReadOnly(std::string category, std::string label,
                                  std::function<std::string()> getter, int sortPriority = 0);
    OptionDefinition& AddInteger(std::string category, std::string label, std::function<int()> getter,
                                 std::function<void(int)> setter, int sortPriority = 0);
    OptionDefinition& AddAction(std::string category, std::string label, std::function<void()> action,
                                int sortPriority = 0);

    // Writes an integer option: clamps to its range, calls the setter and notifies.
    // Returns false for read-only or non-integer options.
    bool SetInteger(const OptionDefinition& option, long long value);

private:
    OptionDefinition& Add(OptionDefinition option);
    std::vector<OptionDefinition> _options;
};

// One category of options in panel order.
struct OptionGroup {
    std::string category;
    std::vector<const OptionDefinition*> options;
};

// Categories in the order they first appear; within a category by sort number, then in the
// order the options were added.
std::vector<OptionGroup> GroupOptions(const OptionsContainer& container);

}  // namespace engine::debug
