#include "dialogs/C_PesquisaGlobal2.h"

#include "forms/SqlMarkers.h"
#include "platform/db/Query.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ScopedShortcuts.h"
#include "platform/ui/ToolBar.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

using namespace tavro;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    resize(705, 440);

    Query = new db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const dialogs::ToolStrip strip = dialogs::buildToolStrip(this, 76, false);
    B_OK = strip.ok;
    B_Cancela = strip.cancela;
    B_Tabela = strip.tabela;
    strip.panel->setFixedHeight(ui::ToolBarPanel::kHeight);
    layout->addWidget(strip.panel);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(51);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(2, 3, 145, 21);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(150, 3, 81, 21);
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    ComboBox2->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(234, 3, 196, 21);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(4, 29, 90, 17);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(112, 29, 90, 17);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(220, 29, 90, 17);
    B_Pesquisa = new ui::ToolButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->setHintShown(false);
    B_Pesquisa->setGeometry(350, 27, 81, 21);
    layout->addWidget(Panel1);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionColors(dialogs::selectedRowText(), dialogs::selectedRowBackground());
    DBGrid1->setQuery(Query);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->addItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    PopupMenu1->attachTo(this);
    PopupMenu1->attachTo(DBGrid1);
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return));
    PopupMenu2->attachTo(Panel1);

    ui::connectGuarded(B_OK, &QAbstractButton::clicked, this, [this] { accept(); });
    ui::connectGuarded(B_Cancela, &QAbstractButton::clicked, this, [this] { reject(); });
    ui::connectGuarded(B_Pesquisa, &QAbstractButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    ui::connectGuarded(Pesquisar1, &QAction::triggered, this, [this] { B_Pesquisa->click(); });
    ui::connectGuarded(OK1, &QAction::triggered, this, [this] { B_OK->click(); });
    ui::connectGuarded(Cancela1, &QAction::triggered, this, [this] { B_Cancela->click(); });
    ui::connectGuarded(Localizar1, &QAction::triggered, this, [this] {
        B_Pesquisa->click();
        DBGrid1->view()->setFocus();
    });
    ui::connectGuarded(DBGrid1, &ui::DataGrid::titleClicked, this,
                       [this](int, const QString& fieldName) { DBGrid1TitleClick(fieldName); });
    ui::connectGuarded(DBGrid1, &ui::DataGrid::doubleClicked, this, [this] { B_OK->click(); });
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2()
{
    DBGrid1->setQuery(nullptr);
}

QString TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor)
{
    return dialogs::predicado(operador, valor);
}

db::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                     pgStyle Style)
{
    Query->close();
    Query->sql().clear();
    Query->sql().setLines({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"),
                           forms::kClausulaWhere.toString(), forms::kClausulaOrderBy.toString()});
    Query->open();
    dialogs::bindResultColumns(*DBGrid1, *Query);

    const bool wordSearch = Style == pgWordSearch;
    B_Pesquisa->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    db::Variant result = db::Variant::null();
    if (exec() == QDialog::Accepted && Query->isActive() && !Query->isEmpty() && ResultField >= 1
        && ResultField <= Query->fieldCount())
        result = Query->field(ResultField - 1).value();
    Query->close();
    return result;
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::runGuarded(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal2::FormShow()
{
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    ui::BusyCursor busy;
    const dialogs::CaseChoice choice = RadioMaiuscula->isChecked()   ? dialogs::CaseChoice::Upper
                                       : RadioMinuscula->isChecked() ? dialogs::CaseChoice::Lower
                                                                     : dialogs::CaseChoice::Exact;
    dialogs::replaceFilterLine(Query->sql(), ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
                               choice);
    Query->open();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString& fieldName)
{
    ui::BusyCursor busy;
    dialogs::replaceOrderLine(Query->sql(), fieldName);
    Query->open();
}
