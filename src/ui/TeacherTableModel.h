#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include "ui/teacherView.h"

namespace trigtest {

// One of the teacher's tables, taken whole from a TeacherView; Qt::UserRole is what a cell
// sorts by.
class TeacherTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(ShownTable table);
    const ShownTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ShownTable m_table;
};

// Rows whose login, surname or first name holds the search text, in any case.
class StudentSearchModel : public QSortFilterProxyModel {
public:
    StudentSearchModel(QList<int> searchedColumns, QObject* parent);
    void setSearch(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QList<int> m_columns;
    QString m_search;
};

}  // namespace trigtest
