#pragma once
// The parts the local and the remote query share: a result read completely
// into memory with a cursor over it, and named parameters. Lookups report
// "not found" and leave it to the owning query to throw its own error type.

#include "platform/field.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace platform {

// Column names and rows of one result; the cursor starts on the first row.
class RowSet {
public:
    using Row = std::vector<QVariant>;

    // Drops the rows and makes the set inactive.
    void clear();
    // Makes the set active with the rows it holds, the cursor on the first.
    void activate()
    {
        m_active = true;
        m_row = 0;
    }
    void setResult(QStringList columns, std::vector<Row> rows);
    QStringList &columns() { return m_columns; }
    std::vector<Row> &rows() { return m_rows; }

    bool active() const { return m_active; }
    bool eof() const { return !m_active || m_row >= m_rows.size(); }
    void next()
    {
        if (m_row < m_rows.size())
            ++m_row;
    }
    void first() { m_row = 0; }
    int recordCount() const { return static_cast<int>(m_rows.size()); }

    int fieldCount() const { return static_cast<int>(m_columns.size()); }
    const QStringList &fieldNames() const { return m_columns; }
    // Index of a column by name, without regard to case; -1 when absent.
    int fieldIndex(const QString &name) const;
    bool validIndex(int index) const { return index >= 0 && index < m_columns.size(); }
    // The current row's value (null past the end); index must be valid.
    const QVariant &cell(int index) const;
    // Column index with the current row's value; index must be valid.
    Field field(int index) const { return Field(m_columns[index], cell(index)); }

private:
    QStringList m_columns;
    std::vector<Row> m_rows;
    size_t m_row = 0;
    bool m_active = false;
};

// Named parameter values in the order first set. Names are matched without
// regard to case and without one leading prefix character (e.g. ':').
class ParamList {
public:
    explicit ParamList(QString prefixes = QStringLiteral(":")) : m_prefixes(std::move(prefixes)) {}

    // The name without its prefix character.
    QString bareName(const QString &name) const;

    void set(const QString &name, const QVariant &value);
    // The value; null when not set.
    QVariant value(const QString &name) const;
    // Position of a name; -1 when not set.
    int indexOf(const QString &name) const;
    // Position of a name, added with a null value when new.
    int slot(const QString &name);
    bool validSlot(int slot) const { return slot >= 0 && static_cast<size_t>(slot) < m_items.size(); }
    void setAt(int slot, const QVariant &value) { m_items[static_cast<size_t>(slot)].second = value; }
    // True when the entry at slot carries name (given without prefix).
    bool nameAt(int slot, const QString &bare) const;
    void clear() { m_items.clear(); }
    int size() const { return static_cast<int>(m_items.size()); }
    const std::vector<std::pair<QString, QVariant>> &items() const { return m_items; }

private:
    QString m_prefixes;
    std::vector<std::pair<QString, QVariant>> m_items; // bare name as first set, value
};

} // namespace platform
