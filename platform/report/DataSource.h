#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace qw {

// A dataset the report engine walks: open, first, next until eof, reading fields of
// the current row by name (case-insensitive). A null QVariant is SQL NULL.
//
// A dataset may be linked to a master: at every open() the linked parameters take the
// values of the master's current row, so a detail band shows the rows of its master.
class DataSource {
public:
    virtual ~DataSource();

    void setName(const QString& n) { m_name = n; }
    QString name() const { return m_name; }

    // Parameters: set by the program or taken from the master row at open().
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    const QHash<QString, QVariant>& params() const { return m_params; }

    struct Link {
        QString param;
        QString masterField;
    };
    void setMaster(DataSource* master, const QList<Link>& links);
    void addLink(const QString& param, const QString& masterField);
    DataSource* master() const { return m_master; }
    // The master stands on another row than the one the linked parameters were read from.
    bool masterMoved() const;

    // Reads the master's current row into the linked parameters, then openData().
    void open();
    virtual void close() {}
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QVariant value(const QString& field) const = 0;
    virtual bool hasField(const QString& field) const = 0;
    // 1-based number of the current row, 0 before the first.
    virtual int recNo() const = 0;

protected:
    virtual void openData() = 0;

private:
    QString m_name;
    QHash<QString, QVariant> m_params; // keys in upper case
    DataSource* m_master = nullptr;
    QList<Link> m_links;
};

// Rows held in memory. With filters, open() keeps only the rows whose field equals
// the parameter of the same filter (how an in-memory detail follows its master).
class MemoryDataSource : public DataSource {
public:
    MemoryDataSource() = default;
    MemoryDataSource(const QString& name, const QStringList& fields, const QList<QVariantList>& rows = {});

    void setFields(const QStringList& fields);
    void addRow(const QVariantList& row);
    void clearRows() { m_rows.clear(); }
    int rowCount() const { return int(m_rows.size()); }
    // Only rows with field == param(param) are visible after open().
    void addFilter(const QString& field, const QString& param);

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    int recNo() const override { return m_pos < m_visible.size() ? int(m_pos) + 1 : int(m_visible.size()); }

protected:
    void openData() override;

private:
    int column(const QString& field) const;

    QStringList m_fields;
    QList<QVariantList> m_rows;
    QList<QPair<QString, QString>> m_filters;
    QList<int> m_visible;
    qsizetype m_pos = 0;
};

// A dataset that ends after a number of rows; the program answers the rows through
// callbacks: onFirst and onNext are called as the engine moves, fieldValue gives the
// value of a field of the current row (rec is 1-based).
class CountDataSource : public DataSource {
public:
    explicit CountDataSource(const QString& name = {}, int count = 1);

    void setCount(int count) { m_count = count; }
    int count() const { return m_count; }

    std::function<void()> onFirst;
    std::function<void(int rec)> onNext;
    std::function<QVariant(int rec, const QString& field)> fieldValue;

    void first() override;
    void next() override;
    bool eof() const override { return m_rec > m_count || m_count <= 0; }
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    int recNo() const override { return m_rec; }

protected:
    void openData() override { m_rec = 0; }

private:
    int m_count = 1;
    int m_rec = 0;
};

} // namespace qw
