#include "service/assistant/understanding.h"

#include <QHash>
#include <QJsonValue>
#include <QRegularExpression>
#include <algorithm>

namespace orvalo::service::assistant {

namespace {

using RE = QRegularExpression;

QString partName(DayPart part)
{
    switch (part) {
    case DayPart::Morning:
        return QStringLiteral("morning");
    case DayPart::Afternoon:
        return QStringLiteral("afternoon");
    case DayPart::Evening:
        return QStringLiteral("evening");
    case DayPart::None:
        break;
    }
    return {};
}

DayPart partFromName(const QString &name)
{
    if (name == QLatin1String("morning") || name == QLatin1String("manha"))
        return DayPart::Morning;
    if (name == QLatin1String("afternoon") || name == QLatin1String("tarde"))
        return DayPart::Afternoon;
    if (name == QLatin1String("evening") || name == QLatin1String("noite"))
        return DayPart::Evening;
    return DayPart::None;
}

// A piece of the message: the original text and its folded twin, with a mask of
// what has already been understood as a day, time or duration.
struct Clause
{
    QString original;
    QString work;

    explicit Clause(const QString &text) : original(text), work(fold(text)) {}

    void consume(qsizetype start, qsizetype length)
    {
        for (qsizetype i = start; i < start + length && i < work.size(); ++i)
            work[i] = QChar(0x1);
    }
    // The original text without the understood parts; "estudar 30 minutos de
    // espanhol" leaves "estudar espanhol", not "estudar de espanhol".
    QString rest() const
    {
        QString out;
        for (qsizetype i = 0; i < original.size(); ++i)
            out += work.at(i) == QChar(0x1) ? QChar(0x1) : original.at(i);
        static const QRegularExpression linking(QStringLiteral("\x01+\\s*(?:de|do|da)\\s+"));
        out.replace(linking, QStringLiteral(" "));
        out.replace(QChar(0x1), QChar(u' '));
        return out;
    }
};

const QString kNumber =
    QStringLiteral("(\\d+|uma?|dois|duas|tres|quatro|cinco|seis|dez|quinze|vinte|trinta|quarenta e "
                   "cinco|quarenta|noventa)");

int numberValue(const QString &word)
{
    static const QHash<QString, int> words = {
        {QStringLiteral("um"), 1},        {QStringLiteral("uma"), 1},
        {QStringLiteral("dois"), 2},      {QStringLiteral("duas"), 2},
        {QStringLiteral("tres"), 3},      {QStringLiteral("quatro"), 4},
        {QStringLiteral("cinco"), 5},     {QStringLiteral("seis"), 6},
        {QStringLiteral("dez"), 10},      {QStringLiteral("quinze"), 15},
        {QStringLiteral("vinte"), 20},    {QStringLiteral("trinta"), 30},
        {QStringLiteral("quarenta"), 40}, {QStringLiteral("quarenta e cinco"), 45},
        {QStringLiteral("noventa"), 90}};
    bool ok = false;
    const int value = word.toInt(&ok);
    return ok ? value : words.value(word, 0);
}

// Hours people say without a period: "às 3" is mid-afternoon, not the small hours.
int hourOf(int hour, const QString &period)
{
    if (period == QLatin1String("tarde") || period == QLatin1String("noite"))
        return hour < 12 ? hour + 12 : hour;
    if (period.isEmpty() && hour >= 1 && hour <= 6)
        return hour + 12;
    return hour;
}

std::optional<int> minuteOfDay(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

struct When
{
    std::optional<QDate> day;
    std::optional<int> minute;
    std::optional<int> endMinute;
    std::optional<int> minutes;
    DayPart part = DayPart::None;
    bool any() const { return day || minute || minutes || part != DayPart::None; }
};

QDate nextWeekday(const QDate &today, int dayOfWeek)
{
    int ahead = (dayOfWeek - today.dayOfWeek() + 7) % 7;
    if (ahead == 0)
        ahead = 7;
    return today.addDays(ahead);
}

QDate dayOfMonth(const QDate &today, int day, int month, int year)
{
    if (month == 0) {
        QDate date(today.year(), today.month(), day);
        if (!date.isValid() || date < today)
            date = QDate(today.addMonths(1).year(), today.addMonths(1).month(), day);
        return date;
    }
    if (year > 0 && year < 100)
        year += 2000;
    QDate date(year > 0 ? year : today.year(), month, day);
    if (year == 0 && date.isValid() && date < today)
        date = date.addYears(1);
    return date;
}

// Finds the first match in what is not yet understood and marks it understood.
bool take(Clause &clause, const RE &pattern, QRegularExpressionMatch *match)
{
    *match = pattern.match(clause.work);
    if (!match->hasMatch())
        return false;
    clause.consume(match->capturedStart(), match->capturedLength());
    return true;
}

int hoursAndMinutes(const QString &hours, const QString &extra)
{
    int total = numberValue(hours) * 60;
    if (extra == QLatin1String("meia"))
        total += 30;
    else if (!extra.isEmpty())
        total += extra.toInt();
    return total;
}

void readDuration(Clause &clause, When &when)
{
    static const QString hoursForm =
        kNumber + QStringLiteral("\\s?(?:h|hr|hrs|hora|horas)\\b(?:\\s?(?:e\\s)?(meia|\\d{1,2})"
                                 "(?:\\s?(?:min|mins|minutos)\\b)?)?");
    static const RE cueHours(
        QStringLiteral("\\b(?:por|leva|levar|levo|demora|demorar|dura|durar|durante|uns|umas|"
                       "cerca de|tipo)\\s+(?:umas?\\s+|uns\\s+)?") +
        hoursForm);
    static const RE hourAndHalf(QStringLiteral("\\b(?:uma\\s+)?hora e meia\\b"));
    static const RE halfHour(QStringLiteral("\\bmeia hora\\b"));
    static const RE minutesForm(QStringLiteral("\\b") + kNumber +
                                QStringLiteral("\\s?(?:min|mins|minuto|minutos)\\b"));
    static const RE plainHours(QStringLiteral("\\b") + hoursForm);
    QRegularExpressionMatch match;
    if (take(clause, cueHours, &match)) {
        when.minutes = hoursAndMinutes(match.captured(1), match.captured(2));
    } else if (take(clause, hourAndHalf, &match)) {
        when.minutes = 90;
    } else if (take(clause, halfHour, &match)) {
        when.minutes = 30;
    } else if (take(clause, minutesForm, &match)) {
        when.minutes = numberValue(match.captured(1));
    } else {
        match = plainHours.match(clause.work);
        // "10h" alone is a time of day; a duration that long is not a task.
        if (match.hasMatch() && numberValue(match.captured(1)) <= 4) {
            clause.consume(match.capturedStart(), match.capturedLength());
            when.minutes = hoursAndMinutes(match.captured(1), match.captured(2));
        }
    }
}

void readTime(Clause &clause, When &when)
{
    static const QString time = QStringLiteral("(\\d{1,2})(?:(?::|h)(\\d{2})|\\s?h(?:oras?)?\\b)?");
    static const QString period = QStringLiteral("(?:\\s+(?:da|de)\\s+(manha|tarde|noite))?");
    static const RE range(QStringLiteral("\\b(?:das|de|entre)\\s+") + time +
                          QStringLiteral("\\s*(?:as|a|ate(?:\\s+as)?|e(?:\\s+as)?|-)\\s+") + time +
                          period);
    static const RE prefixed(
        QStringLiteral("\\b(?:as|a partir das|pelas|la pelas|por volta das|ate as)\\s+") + time +
        period + QStringLiteral("(?!\\s?(?:min|minutos)\\b)"));
    static const RE noon(QStringLiteral("\\b(?:ao |as |a |para o |pro )?meio[- ]dia\\b"));
    static const RE midnight(QStringLiteral("\\b(?:a |as )?meia[- ]noite\\b"));
    static const RE clock(QStringLiteral("\\b(\\d{1,2})(?::|h)(\\d{2})\\b") + period);
    static const RE withPeriod(
        QStringLiteral("\\b(\\d{1,2})\\s*h?\\s+(?:da|de)\\s+(manha|tarde|noite)\\b"));
    static const RE bareHour(QStringLiteral("\\b(\\d{1,2})\\s?h\\b"));
    QRegularExpressionMatch match;
    if (take(clause, range, &match)) {
        const QString p = match.captured(5);
        const int startHour = hourOf(match.captured(1).toInt(), p);
        int endHour = hourOf(match.captured(3).toInt(), p);
        if (endHour < startHour && endHour < 12)
            endHour += 12;
        when.minute = minuteOfDay(startHour, match.captured(2).toInt());
        when.endMinute = minuteOfDay(endHour, match.captured(4).toInt());
        if (when.minute && when.endMinute && *when.endMinute > *when.minute)
            when.minutes = *when.endMinute - *when.minute;
        return;
    }
    if (take(clause, prefixed, &match)) {
        when.minute = minuteOfDay(hourOf(match.captured(1).toInt(), match.captured(3)),
                                  match.captured(2).toInt());
    } else if (take(clause, noon, &match)) {
        when.minute = 12 * 60;
    } else if (take(clause, midnight, &match)) {
        when.minute = 0;
    } else if ((match = clock.match(clause.work)).hasMatch() &&
               (match.captured(1).toInt() >= 5 ||
                clause.work.at(match.capturedStart(1) + match.captured(1).size()) == u':')) {
        clause.consume(match.capturedStart(), match.capturedLength());
        when.minute = minuteOfDay(hourOf(match.captured(1).toInt(), match.captured(3)),
                                  match.captured(2).toInt());
    } else if (take(clause, withPeriod, &match)) {
        when.minute = minuteOfDay(hourOf(match.captured(1).toInt(), match.captured(2)), 0);
    } else if ((match = bareHour.match(clause.work)).hasMatch() && match.captured(1).toInt() >= 5) {
        clause.consume(match.capturedStart(), match.capturedLength());
        when.minute = minuteOfDay(match.captured(1).toInt(), 0);
    }
}

void readDay(Clause &clause, const QDate &today, When &when)
{
    static const RE afterTomorrow(QStringLiteral("\\b(?:para |pra )?depois de amanha\\b"));
    static const RE tomorrow(QStringLiteral("\\b(?:para |pra |ate )?amanha\\b"));
    static const RE todayPattern(QStringLiteral("\\b(?:para |pra |ainda |ate )?(?:hoje|hj)\\b"));
    static const RE weekday(QStringLiteral(
        "\\b(?:(?:para|pra|ate)\\s+)?(?:(?:na|no|nesta|neste|nessa|nesse|esta|este|essa|esse|a|"
        "o|proxima|proximo)\\s+)?(segunda|terca|quarta|quinta|sexta|sabado|domingo)(?:[- ]feira)?"
        "(?:\\s+que vem)?\\b"));
    static const RE weekend(
        QStringLiteral("\\b(?:(?:para|pra)\\s+)?(?:(?:no|neste|nesse|esse|este)\\s+)?fim de "
                       "semana\\b"));
    static const RE nextWeek(QStringLiteral(
        "\\b(?:(?:para|pra)\\s+)?(?:(?:na|a)\\s+)?(?:semana que vem|proxima semana)\\b"));
    static const RE dayNumber(QStringLiteral("\\b(?:(?:para|pra|ate)\\s+)?(?:(?:no|o)\\s+)?dia\\s+("
                                             "\\d{1,2})(?:/(\\d{1,2})(?:/(\\d{2,4}))?)?\\b"));
    static const RE date(QStringLiteral(
        "\\b(?:(?:para|pra|ate|em|no)\\s+)?(\\d{1,2})/(\\d{1,2})(?:/(\\d{2,4}))?\\b"));
    static const QStringList weekdays = {QStringLiteral("segunda"), QStringLiteral("terca"),
                                         QStringLiteral("quarta"),  QStringLiteral("quinta"),
                                         QStringLiteral("sexta"),   QStringLiteral("sabado"),
                                         QStringLiteral("domingo")};
    QRegularExpressionMatch match;
    if (take(clause, afterTomorrow, &match)) {
        when.day = today.addDays(2);
    } else if (take(clause, tomorrow, &match)) {
        when.day = today.addDays(1);
    } else if (take(clause, todayPattern, &match)) {
        when.day = today;
    } else if (take(clause, weekday, &match)) {
        when.day = nextWeekday(today, int(weekdays.indexOf(match.captured(1))) + 1);
    } else if (take(clause, weekend, &match)) {
        when.day = today.dayOfWeek() >= 6 ? today : nextWeekday(today, 6);
    } else if (take(clause, nextWeek, &match)) {
        when.day = nextWeekday(today, 1);
    } else if (take(clause, dayNumber, &match) || take(clause, date, &match)) {
        const QDate found = dayOfMonth(today, match.captured(1).toInt(), match.captured(2).toInt(),
                                       match.captured(3).toInt());
        if (found.isValid())
            when.day = found;
    }
}

void readPart(Clause &clause, When &when)
{
    static const RE part(QStringLiteral(
        "\\b(?:de|pela|na|a|no fim da|no final da|fim da|final da|durante a|logo de)\\s+(manha|"
        "tarde|noite)\\b"));
    static const RE early(QStringLiteral("\\bcedo\\b"));
    QRegularExpressionMatch match;
    if (take(clause, part, &match))
        when.part = partFromName(match.captured(1));
    else if (take(clause, early, &match))
        when.part = DayPart::Morning;
}

When readWhen(Clause &clause, const QDate &today)
{
    When when;
    readTime(clause, when);
    readDay(clause, today, when);
    readDuration(clause, when);
    readPart(clause, when);
    if (when.minute)
        when.part = DayPart::None;
    return when;
}

const QStringList &fillers()
{
    static const QStringList list = {
        QStringLiteral("eu "),
        QStringLiteral("tambem "),
        QStringLiteral("tb "),
        QStringLiteral("tbm "),
        QStringLiteral("e "),
        QStringLiteral("ainda "),
        QStringLiteral("preciso de "),
        QStringLiteral("preciso "),
        QStringLiteral("precisava "),
        QStringLiteral("tenho que "),
        QStringLiteral("tenho de "),
        QStringLiteral("tenho "),
        QStringLiteral("tem que "),
        QStringLiteral("vou ter que "),
        QStringLiteral("vou "),
        QStringLiteral("quero "),
        QStringLiteral("queria "),
        QStringLiteral("devo "),
        QStringLiteral("lembrar de "),
        QStringLiteral("me lembra de "),
        QStringLiteral("nao posso esquecer de "),
        QStringLiteral("nao esquecer de "),
        QStringLiteral("nao posso esquecer "),
        QStringLiteral("nao esquecer "),
        QStringLiteral("alem disso "),
        QStringLiteral("depois "),
        QStringLiteral("entao "),
        QStringLiteral("ai "),
        QStringLiteral("ah "),
        QStringLiteral("ah, "),
        QStringLiteral("a gente "),
        QStringLiteral("tipo "),
        QStringLiteral("bom, "),
        QStringLiteral("enfim "),
    };
    return list;
}

QString cleanTitle(const QString &text)
{
    static const RE emptyBrackets(QStringLiteral("\\(\\s*\\)|\\[\\s*\\]"));
    QString title = text;
    title.remove(emptyBrackets);
    title = title.simplified();
    static const RE edges(QStringLiteral("^[\\s,.;:!?\\-–—)]+|[\\s,.;:!?\\-–—(]+$"));
    static const RE danglingEnd(
        QStringLiteral("\\s+(?:e|de|do|da|pra|pro|para|na|no|em|as|a|o|por|que|com|ate|ao|la|so|"
                       "tipo|leva|demora|dura|durante)$"));
    bool changed = true;
    while (changed && !title.isEmpty()) {
        changed = false;
        title.remove(edges);
        const QString folded = fold(title);
        for (const QString &filler : fillers()) {
            if (folded.startsWith(filler) && title.size() > filler.size()) {
                title = title.mid(filler.size()).trimmed();
                changed = true;
                break;
            }
        }
        const QRegularExpressionMatch end = danglingEnd.match(fold(title));
        if (end.hasMatch()) {
            title.truncate(end.capturedStart());
            changed = true;
        }
    }
    title = title.simplified();
    static const QStringList alone = {QStringLiteral("e"),      QStringLiteral("de"),
                                      QStringLiteral("tenho"),  QStringLiteral("preciso"),
                                      QStringLiteral("tambem"), QStringLiteral("que")};
    if (alone.contains(fold(title)))
        return {};
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    return title;
}

QStringList words(const QString &folded)
{
    static const RE separator(QStringLiteral("[^a-z0-9-]+"));
    QStringList list = folded.split(separator, Qt::SkipEmptyParts);
    return list;
}

bool wordMatches(const QString &word, const QString &keyword)
{
    if (word == keyword)
        return true;
    // Plurals and verb forms: "relatorios", "treinar" for "treino" is not meant.
    return keyword.size() >= 5 && word.startsWith(keyword);
}

bool hasKeyword(const QStringList &textWords, const QString &folded, const QStringList &keywords)
{
    for (const QString &keyword : keywords) {
        if (keyword.contains(QLatin1Char(' '))) {
            if (folded.contains(keyword))
                return true;
            continue;
        }
        for (const QString &word : textWords) {
            if (wordMatches(word, keyword))
                return true;
        }
    }
    return false;
}

struct GroupRule
{
    QString name;
    QStringList keywords;
    QStringList synonyms;
};

const QList<GroupRule> &groupRules()
{
    static const QList<GroupRule> rules = {
        {QStringLiteral("Finanças"),
         {"pagar", "boleto", "fatura", "banco", "imposto", "pix", "transferir", "aluguel",
          "conta de", "contas", "cartao", "investimento", "declarar", "irpf", "condominio",
          "financiamento", "orcamento de casa"},
         {"financas", "financeiro", "contas", "dinheiro", "grana"}},
        {QStringLiteral("Saúde"),
         {"consulta", "medico",        "medica",  "dentista", "exame",        "exames",
          "academia", "treino",        "treinar", "malhar",   "correr",       "corrida",
          "yoga",     "ioga",          "pilates", "terapia",  "psicologo",    "psicologa",
          "remedio",  "farmacia",      "vacina",  "natacao",  "fisioterapia", "caminhada",
          "caminhar", "nutricionista", "meditar", "meditacao"},
         {"saude", "saude e bem-estar", "bem-estar", "bem estar", "fitness", "esporte", "esportes",
          "exercicios", "academia"}},
        {QStringLiteral("Trabalho"),
         {"proposta", "relatorio",  "reuniao",    "cliente",   "clientes", "apresentacao",
          "projeto",  "planilha",   "contrato",   "orcamento", "trabalho", "chefe",
          "equipe",   "deploy",     "codigo",     "email",     "e-mail",   "emails",
          "call",     "entrega",    "escritorio", "slides",    "sprint",   "daily",
          "briefing", "fornecedor", "pitch"},
         {"trabalho", "work", "emprego", "escritorio", "profissional", "job", "empresa"}},
        {QStringLiteral("Estudo"),
         {"estudar", "aula",          "aulas",   "curso",      "prova",  "faculdade", "tcc",
          "livro",   "ler",           "leitura", "artigo",     "ingles", "espanhol",  "exercicios",
          "licao",   "dever de casa", "revisar", "vestibular", "enem",   "materia"},
         {"estudo", "estudos", "faculdade", "escola", "cursos", "aprendizado", "universidade"}},
        {QStringLiteral("Casa"),
         {"limpar",    "lavar",       "arrumar",      "faxina", "louca",       "roupa",
          "roupas",    "mercado",     "supermercado", "feira",  "cozinhar",    "plantas",
          "regar",     "consertar",   "conserto",     "lixo",   "geladeira",   "casa",
          "encanador", "eletricista", "aspirar",      "varrer", "passar roupa"},
         {"casa", "lar", "domestico", "tarefas domesticas", "tarefas de casa"}},
        {QStringLiteral("Social"),
         {"aniversario", "festa", "jantar com", "almoco com", "cafe com", "encontrar", "visitar",
          "amigos", "amiga", "amigo", "churrasco", "happy hour", "familia"},
         {"social", "amigos", "familia", "lazer"}},
    };
    return rules;
}

const GroupRule &personalRule()
{
    static const GroupRule rule{
        QStringLiteral("Pessoal"), {}, {"pessoal", "vida pessoal", "particular", "eu"}};
    return rule;
}

const QStringList &quickVerbs()
{
    static const QStringList verbs = {
        "responder", "responda", "ligar",      "liga",      "ligue",   "telefonar", "mandar",
        "manda",     "enviar",   "envia",      "pagar",     "paga",    "confirmar", "avisar",
        "marcar",    "agendar",  "transferir", "agradecer", "renovar", "retornar",  "cancelar",
        "checar",    "mensagem", "whatsapp",   "zap",       "pix"};
    return verbs;
}

struct EstimateRule
{
    int minutes;
    QStringList keywords;
};

int defaultEstimate(const QStringList &textWords, const QString &folded)
{
    static const QList<EstimateRule> rules = {
        {90,
         {"proposta", "relatorio", "apresentacao", "projeto", "planilha", "artigo", "tcc",
          "escrever", "desenvolver", "codigo", "slides", "estudar"}},
        {60, {"reuniao", "call",         "consulta",  "medico",    "medica",       "dentista",
              "exame",   "terapia",      "psicologo", "psicologa", "fisioterapia", "academia",
              "treino",  "treinar",      "malhar",    "correr",    "corrida",      "yoga",
              "ioga",    "pilates",      "natacao",   "aula",      "curso",        "prova",
              "mercado", "supermercado", "feira",     "faxina",    "jantar",       "almoco",
              "festa"}},
        {45, {"limpar", "lavar", "arrumar", "organizar", "cozinhar", "passar roupa", "revisar"}},
        {30, {"comprar", "farmacia", "ler", "leitura", "banco", "caminhada", "caminhar"}},
    };
    for (const EstimateRule &rule : rules) {
        if (hasKeyword(textWords, folded, rule.keywords))
            return rule.minutes;
    }
    return 30;
}

// Whether a piece starts a new thing to do rather than continuing the previous one
// ("comprar pão, leite e ovos" is one errand).
bool startsItem(const QString &piece)
{
    const QStringList list = words(fold(piece));
    if (list.isEmpty())
        return false;
    static const QStringList starters = {
        "preciso", "precisava", "tenho",  "tem",     "tambem", "tb",     "tbm",     "vou",
        "quero",   "queria",    "devo",   "lembrar", "nao",    "hoje",   "amanha",  "depois",
        "segunda", "terca",     "quarta", "quinta",  "sexta",  "sabado", "domingo", "na",
        "no",      "dia",       "as",     "das",     "ainda",  "eu",     "ir",      "ver",
        "fazer",   "dar",       "ter",    "pegar",   "levar",  "buscar", "tirar",   "por"};
    const QString &first = list.first();
    if (starters.contains(first))
        return true;
    if (first.size() >= 4 &&
        (first.endsWith(QLatin1String("ar")) || first.endsWith(QLatin1String("er")) ||
         first.endsWith(QLatin1String("ir"))))
        return true;
    for (const GroupRule &rule : groupRules()) {
        if (hasKeyword({first}, first, rule.keywords))
            return true;
    }
    return quickVerbs().contains(first);
}

bool isSmallTalk(const QString &folded)
{
    static const RE talk(QStringLiteral(
        "^(?:oi+|ola|e ai|bom dia|boa tarde|boa noite|obrigad[oa]|valeu|brigad[oa]|tudo bem|"
        "tudo bom|ok|okay|beleza|blz|legal|show|massa|otimo|perfeito|entendi|certo|sim|nao|"
        "hum+|ah|haha+|kk+|teste|ajuda|socorro|quem e voce|o que voce faz|como funciona|"
        "pode confirmar|pode aprovar|confirma|confirmado|aprovado|combinado|fechado|"
        "quero ajustar essas tarefas)"
        "(?:[\\s,!.?]+(?:mavi|tudo bem|tudo bom|obrigad[oa]|valeu))*[\\s!.?]*$"));
    return talk.match(folded.trimmed()).hasMatch();
}

struct Piece
{
    QString text;
    bool lineStart = false;
};

QList<Piece> splitPieces(const QString &text)
{
    static const RE lines(QStringLiteral("[\\n\\r;•]+"));
    static const RE bullet(QStringLiteral("^\\s*(?:[-*·]|\\d{1,2}[.)])\\s+"));
    static const RE sentence(QStringLiteral("(?<=[.!?])\\s+"));
    // Lower case with accents kept, so that "é" never splits like "e".
    static const RE clause(QStringLiteral(",\\s*|\\s+(?:e|também|tambem)\\s+(?:também\\s+)?"));
    QList<Piece> pieces;
    for (QString line : text.split(lines, Qt::SkipEmptyParts)) {
        line.remove(bullet);
        for (const QString &part : line.split(sentence, Qt::SkipEmptyParts)) {
            const QString lower = part.toLower();
            qsizetype from = 0;
            QList<Piece> local;
            QStringList separators;
            auto it = clause.globalMatch(lower);
            QString separator;
            while (it.hasNext()) {
                const QRegularExpressionMatch match = it.next();
                local.append({part.mid(from, match.capturedStart() - from), false});
                separators.append(match.captured());
                from = match.capturedEnd();
            }
            local.append({part.mid(from), false});
            QList<Piece> merged;
            for (qsizetype i = 0; i < local.size(); ++i) {
                if (i > 0 && !merged.isEmpty() && !startsItem(local.at(i).text) &&
                    !local.at(i).text.trimmed().isEmpty()) {
                    merged.last().text += part.mid(0, 0) + separators.at(i - 1) + local.at(i).text;
                    continue;
                }
                merged.append(local.at(i));
            }
            if (!merged.isEmpty())
                merged.first().lineStart = true;
            pieces += merged;
        }
    }
    return pieces;
}

} // namespace

QString fold(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
        out += decomposed.isEmpty() ? c.toLower() : decomposed.at(0).toLower();
    }
    return out;
}

QJsonObject Item::toJson() const
{
    QJsonObject object{{QStringLiteral("title"), title},
                       {QStringLiteral("group"), group},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("estimate"), estimate}};
    if (day)
        object.insert(QStringLiteral("day"), day->toString(Qt::ISODate));
    if (minute)
        object.insert(QStringLiteral("minute"), *minute);
    if (part != DayPart::None)
        object.insert(QStringLiteral("part"), partName(part));
    if (plannedStart)
        object.insert(QStringLiteral("plannedStart"), double(*plannedStart));
    return object;
}

Item Item::fromJson(const QJsonObject &object)
{
    Item item;
    item.title = object.value(QStringLiteral("title")).toString();
    item.group = object.value(QStringLiteral("group")).toString();
    item.type = object.value(QStringLiteral("type")).toString(QStringLiteral("standard"));
    item.estimate = object.value(QStringLiteral("estimate")).toInt(30);
    const QDate day =
        QDate::fromString(object.value(QStringLiteral("day")).toString(), Qt::ISODate);
    if (day.isValid())
        item.day = day;
    if (object.contains(QStringLiteral("minute")))
        item.minute = object.value(QStringLiteral("minute")).toInt();
    item.part = partFromName(object.value(QStringLiteral("part")).toString());
    if (object.contains(QStringLiteral("plannedStart")))
        item.plannedStart = qint64(object.value(QStringLiteral("plannedStart")).toDouble());
    item.changed = false;
    return item;
}

QString chooseGroup(const QString &text, const QStringList &categories)
{
    const QString folded = fold(text);
    const QStringList textWords = words(folded);
    // The user's own names win when the text says them outright.
    for (const QString &category : categories) {
        const QString key = fold(category.trimmed());
        if (key.size() < 3)
            continue;
        if (key.contains(QLatin1Char(' ')) ? folded.contains(key) : textWords.contains(key))
            return category;
    }
    const GroupRule *chosen = &personalRule();
    for (const GroupRule &rule : groupRules()) {
        if (hasKeyword(textWords, folded, rule.keywords)) {
            chosen = &rule;
            break;
        }
    }
    for (const QString &category : categories) {
        const QString key = fold(category.trimmed());
        if (key == fold(chosen->name) || chosen->synonyms.contains(key))
            return category;
    }
    return chosen->name;
}

static Item makeItem(Clause &clause, const QDate &today, const QStringList &categories,
                     When *whenOut)
{
    const When when = readWhen(clause, today);
    Item item;
    item.title = cleanTitle(clause.rest());
    item.group = chooseGroup(clause.original, categories);
    const QString folded = fold(item.title);
    const QStringList titleWords = words(folded);
    const bool quick = !titleWords.isEmpty() && quickVerbs().contains(titleWords.first());
    item.type = quick ? QStringLiteral("quick") : QStringLiteral("standard");
    item.estimate = quick ? 5 : defaultEstimate(titleWords, folded);
    if (when.minutes && *when.minutes > 0) {
        item.estimate = *when.minutes;
        if (item.estimate > 15)
            item.type = QStringLiteral("standard");
    }
    item.day = when.day;
    item.minute = when.minute;
    item.part = when.part;
    if (whenOut)
        *whenOut = when;
    return item;
}

QList<Item> understand(const QString &text, const QDate &today, const QStringList &categories)
{
    QList<Item> items;
    if (isSmallTalk(fold(text)))
        return items;
    std::optional<QDate> contextDay;
    for (const Piece &piece : splitPieces(text)) {
        Clause clause(piece.text);
        When when;
        Item item = makeItem(clause, today, categories, &when);
        if (item.title.isEmpty() || isSmallTalk(fold(item.title))) {
            // "Amanhã:" heading a list dates what follows it.
            if (when.day && piece.lineStart)
                contextDay = when.day;
            continue;
        }
        if (!item.day && contextDay)
            item.day = contextDay;
        items.append(item);
    }
    return items;
}

namespace {

int matchScore(const QString &target, const QString &title)
{
    static const QStringList stop = {
        "para",   "pra",    "pro",  "com",  "uma",  "umas", "uns",  "que",   "das", "dos", "tarefa",
        "aquela", "aquele", "essa", "esse", "esta", "este", "isso", "minha", "meu", "sua", "seu"};
    const QStringList titleWords = words(fold(title));
    int score = 0;
    for (const QString &word : words(fold(target))) {
        if (word.size() < 3 || stop.contains(word))
            continue;
        for (const QString &candidate : titleWords) {
            if (candidate == word || (std::min(candidate.size(), word.size()) >= 4 &&
                                      candidate.left(4) == word.left(4))) {
                ++score;
                break;
            }
        }
    }
    return score;
}

int bestMatch(const QString &target, const QList<Item> &items)
{
    int best = -1;
    int bestScore = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int score = matchScore(target, items.at(i).title);
        if (score > bestScore) {
            best = int(i);
            bestScore = score;
        }
    }
    return best;
}

bool vague(const QString &target)
{
    static const RE pattern(
        QStringLiteral("^\\s*(?:algo|alguma coisa|alguma tarefa|uma tarefa|umas tarefas|tudo|"
                       "outra coisa|alguma)?\\s*$"));
    return pattern.match(fold(target)).hasMatch();
}

void applyWhen(Item &item, const When &when)
{
    if (when.day)
        item.day = when.day;
    if (when.minute) {
        item.minute = when.minute;
        item.part = DayPart::None;
    } else if (when.part != DayPart::None) {
        item.part = when.part;
        item.minute.reset();
    }
    if (when.minutes && *when.minutes > 0) {
        item.estimate = *when.minutes;
        item.type = item.estimate > 15 ? QStringLiteral("standard") : item.type;
    }
    item.plannedStart.reset();
    item.changed = true;
}

} // namespace

Turn interpret(const QString &message, const QList<Item> &proposal, const QDate &today,
               const QStringList &categories)
{
    // Folding keeps positions, so what is found in `folded` indexes `text`.
    const QString text = message.trimmed();
    Turn turn;
    QList<Item> items = proposal;
    for (Item &item : items)
        item.changed = false;
    const QString folded = fold(text);
    if (!proposal.isEmpty()) {
        static const RE adjust(QStringLiteral(
            "^(?:quero |queria |preciso |vamos |bora )?(?:ajustar|mudar|alterar|rever|refazer|"
            "corrigir|trocar)(?: (?:essas|estas|as|umas|algumas))?(?: tarefas| coisas| horarios|"
            " isso)?[.!]*$"));
        static const RE confirm(QStringLiteral(
            "^(?:pode confirmar|pode aprovar|confirma|confirmar|confirmado|aprovado|aprova|ok|"
            "okay|beleza|blz|perfeito|fechado|isso|sim|pode ser|otimo|show|combinado|esta otimo|"
            "ta otimo|ta bom|esta bom|gostei)(?: mavi)?[.!]*$"));
        static const RE removal(QStringLiteral(
            "^(?:pode )?(?:tira|tire|tirar|remove|remova|remover|apaga|apague|apagar|exclui|"
            "exclua|excluir|cancela|cancele|cancelar|deleta|esquece|esqueca|sem)\\b(.*)$"));
        static const RE move(QStringLiteral(
            "^(?:pode )?(?:coloca|coloque|colocar|poe|ponha|bota|botar|muda|mude|mudar|move|mova|"
            "mover|passa|passe|passar|joga|jogue|jogar|troca|troque|trocar|deixa|deixe|deixar|"
            "marca|marque|agenda|agende|empurra|adia|adie|adiar)\\b(.*)$"));
        static const RE lasts(QStringLiteral(
            "^(?:e |mas )?(?:o |a |os |as )?(.+?)\\s+(?:leva|levara|vai levar|demora|vai demorar|"
            "dura|vai durar|precisa de|sao)\\s+(.+)$"));
        static const RE is(QStringLiteral("^(?:e |mas )?(?:o |a |os |as )?(.+?)\\s+(e|eh|vai "
                                          "ser|fica|sera)\\s+(?:so\\s+)?(.+)$"));
        QRegularExpressionMatch match;
        if (adjust.match(folded).hasMatch()) {
            turn.kind = Turn::Kind::Adjust;
            turn.items = items;
            return turn;
        }
        if (confirm.match(folded).hasMatch()) {
            turn.kind = Turn::Kind::Confirm;
            turn.items = items;
            return turn;
        }
        if ((match = removal.match(folded)).hasMatch()) {
            static const RE targets(QStringLiteral(",\\s*|\\s+e\\s+"));
            const QString rest = text.mid(match.capturedStart(1)).trimmed();
            for (const QString &target : rest.split(targets, Qt::SkipEmptyParts)) {
                const int index = bestMatch(target, items);
                if (index < 0) {
                    turn.touched.append(cleanTitle(target));
                    continue;
                }
                turn.removed.append(items.at(index).title);
                items.removeAt(index);
            }
            turn.kind = turn.removed.isEmpty() ? Turn::Kind::NotFound : Turn::Kind::Edited;
            if (turn.kind == Turn::Kind::Edited)
                turn.touched.clear();
            turn.items = items;
            return turn;
        }
        auto edit = [&](const QString &targetText, const When &when) {
            if (vague(targetText)) {
                turn.kind = Turn::Kind::NotFound;
                turn.items = items;
                return true;
            }
            const int index = bestMatch(targetText, items);
            if (index < 0 || !when.any())
                return false;
            applyWhen(items[index], when);
            turn.kind = Turn::Kind::Edited;
            turn.touched.append(items.at(index).title);
            turn.items = items;
            return true;
        };
        if ((match = move.match(folded)).hasMatch()) {
            Clause clause(text.mid(match.capturedStart(1)));
            const When when = readWhen(clause, today);
            if (edit(clause.rest(), when))
                return turn;
        } else if ((match = lasts.match(folded)).hasMatch()) {
            Clause clause(text.mid(match.capturedStart(2)));
            When when;
            readDuration(clause, when);
            const QString target = text.mid(match.capturedStart(1), match.capturedLength(1));
            if (edit(target, when))
                return turn;
            // "O relatório leva 2 horas" speaks of something proposed, never of a new task.
            if (when.minutes) {
                turn.kind = Turn::Kind::NotFound;
                turn.touched = {cleanTitle(target)};
                turn.items = items;
                return turn;
            }
        } else if ((match = is.match(folded)).hasMatch() &&
                   (match.captured(2) != QLatin1String("e") ||
                    text.at(match.capturedStart(2)) == u'é')) {
            Clause clause(text.mid(match.capturedStart(3)));
            const When when = readWhen(clause, today);
            const QString target = text.mid(match.capturedStart(1), match.capturedLength(1));
            if (cleanTitle(clause.rest()).isEmpty() && when.any()) {
                if (!edit(target, when)) {
                    turn.kind = Turn::Kind::NotFound;
                    turn.touched = {cleanTitle(target)};
                    turn.items = items;
                }
                return turn;
            }
        }
    }
    const QList<Item> added = understand(text, today, categories);
    if (added.isEmpty()) {
        turn.kind = Turn::Kind::Nothing;
        turn.items = items;
        return turn;
    }
    turn.kind = Turn::Kind::New;
    for (const Item &item : added)
        turn.touched.append(item.title);
    turn.items = items + added;
    return turn;
}

} // namespace orvalo::service::assistant
