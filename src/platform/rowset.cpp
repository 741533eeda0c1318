/*
 * Holds a query result fully in memory with a row cursor over it, and named parameters kept in the
 * order they were first set. RowSet's cursor counts only after setResult or activate; clear makes
 * eof true until then. ParamList strips one prefix character before it stores or compares a name,
 * so ":id", "id" and "ID" all reach the same entry.
 */
#include "platform/rowset.h"

namespace platform {

void RowSet::clear()
{
    m_active = false;
    m_columns.clear();
    m_rows.clear();
    m_row = 0;
}

// Both arguments are taken by value so callers can move their containers in; activate then puts
// the cursor on row 0.
void RowSet::setResult(QStringList columns, std::vector<Row> rows)
{
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    activate();
}

int RowSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// When the set is inactive or the cursor is past the last row, a shared empty QVariant is
// returned, so the reference stays valid. The index itself is not checked.
const QVariant &RowSet::cell(int index) const
{
    static const QVariant none;
    if (eof())
        return none;
    return m_rows[m_row][static_cast<size_t>(index)];
}

// Only one character is stripped: with prefixes ":", the name "::a" becomes ":a". An empty name is
// returned unchanged.
QString ParamList::bareName(const QString &name) const
{
    if (!name.isEmpty() && m_prefixes.contains(name.front()))
        return name.mid(1);
    return name;
}

bool ParamList::nameAt(int slot, const QString &bare) const
{
    return validSlot(slot) && m_items[static_cast<size_t>(slot)].first.compare(bare, Qt::CaseInsensitive) == 0;
}

int ParamList::indexOf(const QString &name) const
{
    const QString key = bareName(name);
    for (size_t k = 0; k < m_items.size(); ++k)
        if (m_items[k].first.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(k);
    return -1;
}

// A new name is stored bare but with its case as given. A later set in another case updates the
// same entry and keeps the first spelling.
void ParamList::set(const QString &name, const QVariant &value)
{
    const int k = indexOf(name);
    if (k >= 0)
        setAt(k, value);
    else
        m_items.emplace_back(bareName(name), value);
}

QVariant ParamList::value(const QString &name) const
{
    const int k = indexOf(name);
    return k >= 0 ? m_items[static_cast<size_t>(k)].second : QVariant();
}

// Unlike set, a new name is appended with a null value, so its slot exists before any value is
// given.
int ParamList::slot(const QString &name)
{
    const int k = indexOf(name);
    if (k >= 0)
        return k;
    m_items.emplace_back(bareName(name), QVariant());
    return static_cast<int>(m_items.size() - 1);
}

} // namespace platform
