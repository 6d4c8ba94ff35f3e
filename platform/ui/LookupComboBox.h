#pragma once

#include "platform/db/Query.h"
#include "platform/types/Variant.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>

namespace tavro::ui {

// A read-only drop-down bound to a list query: it shows one column of the
// list's rows and yields another as its key. Choosing an item (or setting
// the key) makes that row the list's current row. The items follow the list:
// refilled whenever it opens, emptied when it closes.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    void setListSource(db::Query* query, const QString& keyField, const QString& listField);
    db::Query* listSource() const { return m_query; }

    // The key as last set or chosen; it stays while the list is closed or
    // lacks it (nothing is shown then). Null until one is set.
    db::Variant keyValue() const;
    // Shows the item with that key and moves the list to its row; a key the
    // list lacks shows nothing and leaves the list where it is.
    void setKeyValue(const db::Variant& key);

    // Whether the list holds an item with that key.
    bool listHasKey(const db::Variant& key) const;

    // What a user does with the mouse: opens the drop-down, picks the item
    // with that key (or nothing when the key is absent) and closes it.
    void chooseKey(const db::Variant& key);

    void hidePopup() override;

signals:
    // The drop-down closed, whether or not an item was chosen. Emitted after
    // the choice has reached the list.
    void closeUp();

private:
    void refill();
    // Shows the key's item and moves the list to its row.
    void showKey();
    void onActivated(int index);

    QPointer<db::Query> m_query;
    QString m_keyField;
    QString m_listField;
    QList<db::Variant> m_keys;
    db::Variant m_key = db::Variant::null();
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tavro::ui
