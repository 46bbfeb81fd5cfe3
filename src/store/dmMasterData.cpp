#include "dmMasterData.h"

#include "dmPub.h"
#include "uCloudActions.h"
#include "uHTTPS.h"
#include "uRestJsonBean.h"
#include "utFunctions.h"
#include "utSystemConst.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

namespace {

// How a member of a cloud row becomes a column value.
enum class TConversion {
    Text,    // as sent
    Integer, // whole number; anything else fails the row
    Number,  // floating-point number, always read with "." (the cloud's separator, whatever the system's)
};

struct TField {
    const char *member; // in the cloud row
    const char *column; // placeholder name in the statements
    TConversion conversion = TConversion::Text;
};

// One step of the sync: the action, the texts it shows and logs, and its statements. The statements use the
// placeholders named by the fields, plus :userno (the shop account) and, for rooms, :rowuserno.
struct TStep {
    const char *action;
    QString (*request)(const TLoginSnapshot &login);
    const char *progress;
    const char *requestError; // log prefix when the request brought no usable answer
    const char *rowError;     // log prefix of a failing row
    QList<TField> fields;
    const char *lookup;
    const char *insert;
    const char *update;
};

const QList<TStep> &Steps() {
    using C = TConversion;
    static const QList<TStep> steps = {
        {"syntype",
         SynTypeRequest,
         "正在同步菜品分类...",
         "同步菜品分类出错：",
         "同步菜品分类处理数据：",
         {{"id", "SID", C::Integer},
          {"billno", "billno"},
          {"typename", "typename"},
          {"sortno", "sortno"},
          {"remark", "remark"}},
         "select SID from t_type where userno=:userno and billno=:billno",
         // A new category comes without its remark; the remark is taken on updates only.
         "insert into t_type(SID,billno,typename,userno,sortno) values(:SID,:billno,:typename,:userno,:sortno)",
         "update t_type set SID=:SID,typename=:typename,sortno=:sortno,remark=:remark where billno=:billno"},
        {"synbooks",
         SynBooksRequest,
         "同步菜品数据...",
         "获取菜品数据出错：",
         "同步菜品数据出错：",
         {{"id", "SID", C::Integer},
          {"billno", "billno"},
          {"foodname", "foodname"},
          {"py", "py"},
          {"typename", "typename"},
          {"typeno", "typeno", C::Integer},
          {"volume", "volume", C::Integer},
          {"discount", "discount", C::Integer},
          {"price", "price", C::Number},
          {"price2", "price2", C::Number},
          {"price3", "price3", C::Number},
          {"price4", "price4", C::Number},
          {"price5", "price5", C::Number},
          {"unit", "unit"},
          {"unit2", "unit2"},
          {"unit3", "unit3"},
          {"unit4", "unit4"},
          {"unit5", "unit5"},
          {"image", "imageURL"},
          {"print", "print"},
          {"cooker", "cooker"},
          {"memo", "memo"}},
         "select SID from t_book where (userno=:userno) and (billno=:billno)",
         // The local picture name (t_book.image) belongs to the picture step.
         "insert into t_book(SID,billno,userno,foodname,py,typeno,typename,volume,price,price2,price3,price4,price5,"
         "unit,unit2,unit3,unit4,unit5,discount,imageURL,memo,print,cooker) values(:SID,:billno,:userno,:foodname,"
         ":py,:typeno,:typename,:volume,:price,:price2,:price3,:price4,:price5,:unit,:unit2,:unit3,:unit4,:unit5,"
         ":discount,:imageURL,:memo,:print,:cooker)",
         "update t_book set SID=:SID,foodname=:foodname,py=:py,typeno=:typeno,typename=:typename,discount=:discount,"
         "volume=:volume,price=:price,price2=:price2,price3=:price3,price4=:price4,price5=:price5,unit=:unit,"
         "unit2=:unit2,unit3=:unit3,unit4=:unit4,unit5=:unit5,imageURL=:imageURL,print=:print,cooker=:cooker,"
         "memo=:memo where userno=:userno and billno=:billno"},
        {"getroom",
         GetRoomRequest,
         "同步房间信息...",
         "获取房间信息出错：",
         "处理房间信息出错：",
         {{"id", "SID", C::Integer},
          {"billno", "billno"},
          {"userno", "rowuserno"},
          {"roomname", "roomname"},
          {"roomtype", "roomtype"},
          {"print", "print"},
          {"area", "area"},
          {"sortno", "sortno"},
          {"remark", "remark"}},
         "select SID from t_room where userno=:userno and billno=:billno",
         // A new room belongs to the account the cloud names.
         "insert into t_room(SID,billno,userno,roomname,roomtype,print,area,sortno,remark) values(:SID,:billno,"
         ":rowuserno,:roomname,:roomtype,:print,:area,:sortno,:remark)",
         "update t_room set SID=:SID,roomname=:roomname,roomtype=:roomtype,print=:print,area=:area,sortno=:sortno,"
         "remark=:remark where billno=:billno and userno=:userno"},
        {"getprinter",
         GetPrinterRequest,
         "同步打印机信息...",
         "同步打印机出错：",
         "处理打印机信息出错：",
         {{"printname", "PrintName"},
          {"printer", "Printer"},
          {"model", "Model"},
          {"pagesize", "pageSize"},
          {"brand", "brand"}},
         "select id from t_Printer where userno=:userno and PrintName=:PrintName",
         "insert into t_Printer(userno,PrintName,Printer,Model,pageSize,brand) values(:userno,:PrintName,:Printer,"
         ":Model,:pageSize,:brand)",
         "update t_Printer set Printer=:Printer,Model=:Model,pageSize=:pageSize,brand=:brand where userno=:userno "
         "and PrintName=:PrintName"},
    };
    return steps;
}

class TRowError : public std::runtime_error {
public:
    explicit TRowError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QVariant Convert(const QString &text, const TField &field) {
    bool ok = true;
    QVariant value;
    switch (field.conversion) {
    case TConversion::Text:
        return text;
    case TConversion::Integer:
        value = text.trimmed().toLongLong(&ok);
        break;
    case TConversion::Number:
        value = text.trimmed().toDouble(&ok); // QString::toDouble reads "." whatever the locale
        break;
    }
    if (!ok)
        throw TRowError(QStringLiteral("\"%1\" is not a valid number (%2)").arg(text, QLatin1String(field.member)));
    return value;
}

// Only the placeholders a statement uses are bound.
QVariantMap ParamsOf(const QString &sql, const QVariantMap &values) {
    static const QRegularExpression placeholder(QStringLiteral(":(\\w+)"));
    QVariantMap params;
    for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        params.insert(name, values.value(name));
    }
    return params;
}

// Looks the row up by its key and updates it, or inserts it.
void StoreRow(const TStep &step, const QVariantMap &values) {
    const QString lookup = QString::fromUtf8(step.lookup);
    const bool known = DmConn().Exec(lookup, ParamsOf(lookup, values)).next();
    const QString statement = QString::fromUtf8(known ? step.update : step.insert);
    DmConn().Exec(statement, ParamsOf(statement, values));
}

// One step: request, then every row of a successful answer. False when the sync must stop here.
bool RunStep(const TStep &step, const TMasterDataAccount &account, bool &failed) {
    const QString answer = HttpGet(step.request(account.login));
    if (!answer.contains(QLatin1String("success"))) {
        WriteLog(QString::fromUtf8(step.requestError) + QStringLiteral("云服务没有应答"), true);
        failed = true;
        return false;
    }
    std::optional<TRestJsonBean> bean;
    try {
        bean.emplace(answer);
    } catch (const EJsonError &e) {
        WriteLog(QString::fromUtf8(step.requestError) + QString::fromUtf8(e.what()), true);
        failed = true;
        return true;
    }
    // An answer that refuses (success other than "1") changes nothing and is no error.
    if (bean->success() != QLatin1String("1"))
        return true;
    const bool rooms = QLatin1String(step.action) == QLatin1String("getroom");
    DmConn().Transaction([&] {
        // Only the rooms are cleared first, and only those of the login account. A failure here ends the sync.
        if (rooms)
            DmConn().Exec(QStringLiteral("delete from t_room where userno=:userno"),
                          {{QStringLiteral("userno"), account.login.UserCode}});
        for (int row = 0; row < bean->count(); ++row) {
            try {
                QVariantMap values{{QStringLiteral("userno"), account.login.admin}};
                for (const TField &field : step.fields)
                    values.insert(QLatin1String(field.column),
                                  Convert(bean->dataValue(row, QLatin1String(field.member)), field));
                StoreRow(step, values);
            } catch (const std::exception &e) {
                WriteLog(QString::fromUtf8(step.rowError) + QString::fromUtf8(e.what()), true);
                failed = true;
            }
        }
    });
    return true;
}

// The file name a picture address names: its last part. Empty when that is no plain file name.
QString PictureName(const QString &imageUrl) {
    const QString name = imageUrl.section(QLatin1Char('/'), -1).remove(QLatin1Char('/'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return name;
}

void Report(const TSyncProgress &progress, const QString &text) {
    if (progress)
        progress(text);
}

} // namespace

TMasterDataAccount TMasterDataAccount::Current() {
    return {CurrentLogin(), SysInfo.Path.get()};
}

bool SyscLocaData(const TMasterDataAccount &account, int reWriteImage, const TSyncProgress &progress) {
    bool failed = false;
    for (const TStep &step : Steps()) {
        Report(progress, QString::fromUtf8(step.progress));
        if (!RunStep(step, account, failed))
            return true;
    }
    try {
        DownloadFoodImages(account, reWriteImage, progress);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("下载图片出错：") + QString::fromUtf8(e.what()), true);
        failed = true;
    }
    return failed;
}

void DownloadFoodImages(const TMasterDataAccount &account, int reWrite, const TSyncProgress &progress) {
    const QString folder = account.stationFolder + QStringLiteral("images/");
    QDir().mkpath(folder);
    struct TDish {
        qint64 id;
        QString imageUrl;
    };
    QList<TDish> dishes;
    for (QSqlQuery query = DmConn().Exec(QStringLiteral("select id, image, imageURL from t_book")); query.next();)
        dishes.append({query.value(0).toLongLong(), query.value(2).toString()});
    for (const TDish &dish : std::as_const(dishes)) {
        try {
            if (!dish.imageUrl.contains(QLatin1String("http")))
                continue;
            const QString name = PictureName(dish.imageUrl);
            if (name.isEmpty())
                throw TRowError(QStringLiteral("图片地址没有文件名：") + dish.imageUrl);
            Report(progress, QStringLiteral("正在下载：") + name);
            const QString file = folder + name;
            if (!QFileInfo::exists(file) || reWrite > 0) {
                QByteArray picture;
                HttpGetStream(dish.imageUrl, picture);
                if (picture.isEmpty()) {
                    WriteLog(QStringLiteral("获取图片出错。。") + name, true);
                } else {
                    // Written beside and renamed over: a failed write never leaves half a picture.
                    QSaveFile out(file);
                    if (!out.open(QIODevice::WriteOnly) || out.write(picture) != picture.size() || !out.commit())
                        throw TRowError(out.errorString() + QLatin1Char(' ') + file);
                }
            }
            // The name is set whether or not the download worked: the picture may come with a later sync.
            DmConn().Exec(QStringLiteral("update t_book set image=:image where id=:id"),
                          {{QStringLiteral("image"), name}, {QStringLiteral("id"), dish.id}});
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("下载图片出错：") + QString::fromUtf8(e.what()), true);
        }
    }
}

bool MasterDataMissing() {
    return !DmConn().Exec(QStringLiteral("select 1 from t_book limit 1")).next();
}
