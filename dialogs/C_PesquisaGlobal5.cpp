#include "dialogs/C_PesquisaGlobal5.h"

#include "forms/SqlMarkers.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ScopedShortcuts.h"
#include "platform/ui/ToolBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace tavro;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(540, 438);

    Query = new db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const dialogs::ToolStrip strip = dialogs::buildToolStrip(this, 65, true);
    B_OK = strip.ok;
    B_Cancela = strip.cancela;
    B_Localiza = strip.localiza;
    B_Tabela = strip.tabela;
    strip.panel->setFixedHeight(ui::ToolBarPanel::kHeight);
    layout->addWidget(strip.panel);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(54);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(2, 8, 145, 21);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(152, 8, 81, 21);
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(237, 7, 196, 21);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(442, 2, 95, 17);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(442, 19, 95, 17);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(442, 36, 95, 17);
    layout->addWidget(Panel1);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionColors(dialogs::selectedRowText(), dialogs::selectedRowBackground());
    DBGrid1->setQuery(Query);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    PopupMenu1->attachTo(this);
    PopupMenu1->attachTo(DBGrid1);
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return));
    PopupMenu2->attachTo(Word_Search);

    ui::connectGuarded(B_OK, &QAbstractButton::clicked, this, [this] { accept(); });
    ui::connectGuarded(B_Cancela, &QAbstractButton::clicked, this, [this] { reject(); });
    ui::connectGuarded(B_Localiza, &QAbstractButton::clicked, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    ui::connectGuarded(OK1, &QAction::triggered, this, [this] { B_OK->click(); });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
    ui::connectGuarded(Localizar1, &QAction::triggered, this, [this] {
        B_LocalizaClick();
        DBGrid1->view()->setFocus();
    });
    ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this,
                       [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    ui::connectGuarded(DBGrid1, &ui::DataGrid::titleClicked, this,
                       [this](int, const QString& fieldName) { DBGrid1TitleClick(fieldName); });
    ui::connectGuarded(DBGrid1, &ui::DataGrid::doubleClicked, this, [this] { B_OK->click(); });
    connect(Query, &db::Query::afterOpen, this, [this] { hideRowId(); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    DBGrid1->setQuery(nullptr);
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor)
{
    return dialogs::predicado(operador, valor);
}

db::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                     pgStyle Style, const QString& OrderField)
{
    Query->close();
    Query->sql().clear();
    QStringList lines{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), forms::kClausulaWhere.toString(),
                      forms::kClausulaOrderBy.toString()};
    if (!OrderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + forms::quotedIdentifier(OrderField.trimmed()));
    Query->sql().setLines(lines);
    Query->open();
    dialogs::bindResultColumns(*DBGrid1, *Query);
    hideRowId();

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        for (int i = 0; i < ComboBox1->count(); ++i) {
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) {
                const QString chosen = ComboBox1->currentText();
                ComboBox1->removeItem(i);
                ComboBox1->setCurrentIndex(ComboBox1->findText(chosen, Qt::MatchExactly));
                break;
            }
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        m_wordSearchOn = true;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        m_wordSearchOn = false;
    }

    db::Variant result;
    const bool ok = exec() == QDialog::Accepted;
    if (ok && Query->isActive() && !Query->isEmpty() && ResultField >= 1 && ResultField <= Query->fieldCount())
        result = Query->field(ResultField - 1).value();
    else
        result = db::Variant::null();
    Query->close();
    return result;
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow()
{
    if (m_wordSearchOn) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->view()->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    {
        ui::BusyCursor busy;
        const dialogs::CaseChoice choice = RadioMaiuscula->isChecked()   ? dialogs::CaseChoice::Upper
                                           : RadioMinuscula->isChecked() ? dialogs::CaseChoice::Lower
                                                                         : dialogs::CaseChoice::Exact;
        dialogs::replaceFilterLine(Query->sql(), ComboBox1->currentText(), ComboBox2->currentText(),
                                   Word_Search->text(), choice);
        Query->open();
    }
    // A single match is taken at once; with more the user chooses.
    if (Query->isEmpty())
        return;
    Query->first();
    Query->next();
    if (!Query->eof()) {
        Query->first();
        throw db::Abort();
    }
    Query->first();
    B_OK->click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString& fieldName)
{
    ui::BusyCursor busy;
    dialogs::replaceOrderLine(Query->sql(), fieldName);
    Query->open();
}

void TF_PesquisaGlobal5::hideRowId()
{
    for (int i = 0; i < DBGrid1->columnCount(); ++i) {
        if (DBGrid1->column(i).fieldName.toUpper() == QLatin1String("ROWID"))
            DBGrid1->setColumnVisible(i, false);
    }
}
