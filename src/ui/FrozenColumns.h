#pragma once

#include <QStringList>
#include <QTableView>

namespace trigtest {

// The leading columns of a table, up to the last of the named ones (the login, the names, the
// class), kept in view over its left edge while the rest scrolls sideways: a second view of the
// same model and selection, its rows scrolled with the table's and its columns as wide. The
// table keeps the focus and every column, so the keyboard and a screen reader work it as before;
// a click here chooses the row there.
class FrozenColumns : public QTableView {
public:
    FrozenColumns(QTableView* table, QStringList names);

    // How many leading columns stand still: none when the model has none of the names.
    int frozenCount() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void place();

    QTableView* m_table;
    QStringList m_names;
    int m_count = 0;
};

}  // namespace trigtest
