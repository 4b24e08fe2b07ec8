/*
 * Holds grid attributes in two forms: groups of named condition values stored here, and
 * descriptions of node or cell arrays whose values live in the grid's VTK data set. A complex
 * attribute owns a list of groups, each group wraps one container set, and the set maps names to
 * integer, real and functional values. Accessors hand out references to the stored members, so
 * edits made through them take effect directly.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class InputConditionContainerInteger {
public:
    explicit InputConditionContainerInteger(int value = 0) : m_value(value) {}
    int value() const { return m_value; }
    void setValue(int value) { m_value = value; }

private:
    int m_value;
};

class InputConditionContainerReal {
public:
    explicit InputConditionContainerReal(double value = 0) : m_value(value) {}
    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }

private:
    double m_value;
};

// A function given at parameter points, with one or more named value lists.
class InputConditionContainerFunctional {
public:
    const std::vector<double>& param() const { return m_param; }
    // Lengths are not compared with the value lists, so the caller keeps them matched.
    void setParam(const std::vector<double>& param) { m_param = param; }
    // std::out_of_range for a name without values.
    const std::vector<double>& value(const std::string& name) const { return m_values.at(name); }
    // Replaces a list already stored under the name; other names keep theirs.
    void setValue(const std::string& name, const std::vector<double>& values) { m_values[name] = values; }

private:
    std::vector<double> m_param;
    std::map<std::string, std::vector<double>> m_values;
};

// Named values of one condition group.
class InputConditionContainerSet {
public:
    // Using operator[] on this map adds a missing name with value 0; use find() or at() to look up
    // without inserting.
    std::map<std::string, InputConditionContainerInteger>& integers() { return m_integers; }
    std::map<std::string, InputConditionContainerReal>& reals() { return m_reals; }
    std::map<std::string, InputConditionContainerFunctional>& functionals() { return m_functionals; }
    const std::map<std::string, InputConditionContainerInteger>& integers() const { return m_integers; }
    const std::map<std::string, InputConditionContainerReal>& reals() const { return m_reals; }
    const std::map<std::string, InputConditionContainerFunctional>& functionals() const { return m_functionals; }

private:
    std::map<std::string, InputConditionContainerInteger> m_integers;
    std::map<std::string, InputConditionContainerReal> m_reals;
    std::map<std::string, InputConditionContainerFunctional> m_functionals;
};

class GridComplexConditionGroup {
public:
    InputConditionContainerSet& containerSet() { return m_set; }
    const InputConditionContainerSet& containerSet() const { return m_set; }

private:
    InputConditionContainerSet m_set;
};

// A grid attribute by name.
class GridAttributeContainer {
public:
    explicit GridAttributeContainer(const std::string& name) : m_name(name) {}
    // Virtual, so an attribute of either derived kind can be deleted through a base pointer.
    virtual ~GridAttributeContainer();
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

// An attribute whose values are condition groups.
class GridComplexAttributeContainer : public GridAttributeContainer {
public:
    using GridAttributeContainer::GridAttributeContainer;
    // A group's position in the vector is its index. Adding groups may reallocate, so references
    // to earlier groups must not be kept across an insertion.
    std::vector<GridComplexConditionGroup>& groups() { return m_groups; }
    const std::vector<GridComplexConditionGroup>& groups() const { return m_groups; }

private:
    std::vector<GridComplexConditionGroup> m_groups;
};

// A node or cell attribute held as a VTK array of the grid's data set.
class GridArrayAttributeContainer : public GridAttributeContainer {
public:
    enum Position { Node, Cell };
    // vtkType: a VTK data type code (VTK_DOUBLE, VTK_INT ...).
    GridArrayAttributeContainer(const std::string& name, Position position, int vtkType, double defaultValue)
        : GridAttributeContainer(name), m_position(position), m_vtkType(vtkType), m_defaultValue(defaultValue)
    {}
    Position position() const { return m_position; }
    int vtkType() const { return m_vtkType; }
    double defaultValue() const { return m_defaultValue; }

private:
    Position m_position;
    int m_vtkType;
    // Kept as double whatever vtkType is; a 32-bit integer default such as 7 is held exactly.
    double m_defaultValue;
};
