/*
 * Supplies the Portuguese vocabulary for reading what a user wrote: word lists, tables from words
 * to groups, minutes or other words, and a few tests built on them. Apart from abbreviations(),
 * entries to compare with are folded, in lower case without accents, so text must be folded the
 * same way first. Each table is a static local, built on the first call and handed out by
 * reference. Numbers take two steps: numberPattern finds digits or number words and numberValue
 * turns the match into an int, so a word added for one must be added for the other.
 */
#include "service/assistant/lexicon.h"

#include <QHash>
#include <algorithm>

namespace orvalo::service::assistant {

// Each entry ends in a space, so a prefix test stops at a word's end: "so " does not match
// "sobre". Order counts for a scan that takes the first match. "tenho que " stands before "tenho
// ", which would otherwise leave "que" behind. "a gente " comes before "a gente tem que ", but
// what it leaves starts with "tem que ", an entry of its own, so a repeated scan still clears
// both.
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
        QStringLiteral("agora "),
        QStringLiteral("so "),
        QStringLiteral("antes disso "),
        QStringLiteral("em seguida "),
        QStringLiteral("logo depois "),
        QStringLiteral("por fim "),
        QStringLiteral("por ultimo "),
        QStringLiteral("finalmente "),
        QStringLiteral("primeiramente "),
        QStringLiteral("em primeiro lugar "),
        QStringLiteral("primeiro "),
        QStringLiteral("mas "),
        QStringLiteral("quando der "),
        QStringLiteral("quando puder "),
        QStringLiteral("se der "),
        QStringLiteral("sem falta "),
        QStringLiteral("tem "),
        QStringLiteral("tambem tenho que "),
        QStringLiteral("precisa "),
        QStringLiteral("temos que "),
        QStringLiteral("a gente tem que "),
        QStringLiteral("a gente precisa "),
    };
    return list;
}

// Single words without the trailing space of fillers(), to be compared whole. Besides articles and
// prepositions it has words that lead into a time or a duration, such as "ate", "durante" and
// "leva", which mean nothing once the figure after them is gone.
const QStringList &danglingWords()
{
    static const QStringList list = {
        "e",   "de",      "do",     "da",   "pra",    "pro",   "para",      "na",    "no",
        "em",  "as",      "a",      "o",    "por",    "que",   "com",       "ate",   "ao",
        "la",  "so",      "tipo",   "leva", "demora", "dura",  "ah",        "hum",   "eh",
        "ne",  "durante", "depois", "ai",   "logo",   "antes", "rapidinho", "ainda", "umas",
        "uns", "quando",  "toda",   "todo", "todas",  "todos"};
    return list;
}

// Words that name no task when one of them is all there is. "preciso" and "vou" are here though
// they open many tasks: without something after them there is nothing to do.
const QStringList &loneWords()
{
    static const QStringList list = {
        "e",  "de",   "tenho", "preciso", "tambem", "que", "ai", "depois", "entao", "tipo",
        "so", "isso", "vou",   "agora",   "mas",    "nao", "eu", "quando", "ne"};
    return list;
}

// Each rule holds the group's name as shown, with its accents, then folded words that occur in
// tasks, then folded names for the group itself. Words overlap between rules, so the order matters
// to a scan that takes the first match: "orcamento de casa" also contains "orcamento" from
// Trabalho and "casa" from Casa, and goes to Finanças because that rule comes first. The same word
// can also play both parts: "exercicios" is a task word for Estudo but a group name for Saúde.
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
         {"estudar",  "aula",       "aulas", "curso",         "prova",       "faculdade",
          "tcc",      "livro",      "ler",   "leitura",       "artigo",      "ingles",
          "espanhol", "exercicios", "licao", "dever de casa", "revisar",     "vestibular",
          "enem",     "materia",    "facul", "tese",          "dissertacao", "monografia"},
         {"estudo", "estudos", "faculdade", "facul", "escola", "cursos", "aprendizado",
          "universidade"}},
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

// Kept out of groupRules() with an empty list of task words: no word in a task points to this
// group, just one of its own names.
const GroupRule &personalRule()
{
    static const GroupRule rule{
        QStringLiteral("Pessoal"), {}, {"pessoal", "vida pessoal", "particular", "eu"}};
    return rule;
}

// Not all of these are verbs: "mensagem", "whatsapp", "zap" and "pix" stand for the act of
// sending. looksLikeVerb accepts whatever is listed here without looking at its ending, so an
// addition changes that test too.
const QStringList &quickVerbs()
{
    static const QStringList verbs = {
        "responder", "responda", "ligar",      "liga",      "ligue",   "telefonar", "mandar",
        "manda",     "enviar",   "envia",      "pagar",     "paga",    "confirmar", "avisar",
        "marcar",    "agendar",  "transferir", "agradecer", "renovar", "retornar",  "cancelar",
        "checar",    "mensagem", "whatsapp",   "zap",       "pix"};
    return verbs;
}

// Minutes with the words that suggest them, longest first, so that a scan from the front settles a
// text with several matches on the longer time: "estudar para a prova" meets "estudar" at 90
// before "prova" at 60, and "comprar pao no mercado" gets 60 from "mercado", not 30 from
// "comprar". Values must stay between kShortestTask and kLongestTask, the range Item::fromJson
// clamps to.
const QList<EstimateRule> &estimateRules()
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
    return rules;
}

// Words that can open a new item. They are not just verbs: days ("hoje", "sexta") and small words
// before a time or place ("as", "dia", "no") are here because an item may begin with when or
// where.
const QStringList &itemStarters()
{
    static const QStringList starters = {
        "preciso", "precisava", "tenho",  "tem",     "tambem", "tb",     "tbm",     "vou",
        "quero",   "queria",    "devo",   "lembrar", "nao",    "hoje",   "amanha",  "depois",
        "segunda", "terca",     "quarta", "quinta",  "sexta",  "sabado", "domingo", "na",
        "no",      "dia",       "as",     "das",     "ainda",  "eu",     "ir",      "ver",
        "fazer",   "dar",       "ter",    "pegar",   "levar",  "buscar", "tirar",   "por"};
    return starters;
}

// Words too common to show that two texts speak of the same task, "tarefa" itself among them. No
// entry is shorter than three letters, so "de", "o" or "a" is not caught by this list.
const QStringList &matchStopWords()
{
    static const QStringList stop = {
        "para",   "pra",    "pro",  "com",  "uma",  "umas", "uns",  "que",   "das", "dos", "tarefa",
        "aquela", "aquele", "essa", "esse", "esta", "este", "isso", "minha", "meu", "sua", "seu"};
    return stop;
}

// The replacements are ordinary spelling with accents, not folded text, so the result still has to
// be folded before it is compared with the other lists. Keys must be matched as whole words: "n"
// or "q" replaced inside a word would ruin it. One key can give two words, as "pfv" does, so the
// word count may change. The literals are read as UTF-8, and the file has to be saved that way.
const QList<std::pair<QString, QString>> &abbreviations()
{
    static const QList<std::pair<QString, QString>> list = {
        {"hj", "hoje"},     {"hje", "hoje"},     {"amn", "amanhã"},    {"amnh", "amanhã"},
        {"dps", "depois"},  {"dpois", "depois"}, {"qnd", "quando"},    {"qdo", "quando"},
        {"qndo", "quando"}, {"q", "que"},        {"n", "não"},         {"ñ", "não"},
        {"vc", "você"},     {"vcs", "vocês"},    {"tb", "também"},     {"tbm", "também"},
        {"td", "tudo"},     {"pq", "porque"},    {"pfv", "por favor"}, {"pfvr", "por favor"},
        {"vlw", "valeu"},   {"blz", "beleza"},   {"obg", "obrigado"},  {"cmg", "comigo"},
        {"sab", "sábado"},  {"dom", "domingo"},  {"seg", "segunda"},   {"qui", "quinta"},
        {"sex", "sexta"},   {"prox", "próxima"}, {"msm", "mesmo"},     {"mto", "muito"},
        {"mt", "muito"},
    };
    return list;
}

// Every entry is also in fillers(), there with a trailing space. Code that needs to know an item
// was said to follow another has to look for these before fillers are stripped, or the sign is
// lost.
const QStringList &sequenceWords()
{
    static const QStringList list = {"depois",  "ai",         "entao",      "antes disso",
                                     "mas",     "quando der", "em seguida", "logo depois",
                                     "por fim", "por ultimo", "finalmente"};
    return list;
}

// Phrases that state a need. Bare "tenho" and "vou" are left out, though fillers() has both:
// "tenho" counts here with "que" or "de" after it, and "vou" as part of "vou ter que".
const QStringList &needOpeners()
{
    static const QStringList list = {"preciso", "precisava",  "tenho que",    "tenho de",
                                     "quero",   "queria",     "devo",         "vou ter que",
                                     "tem que", "eu preciso", "eu tenho que", "eu quero"};
    return list;
}

// The single-word counterpart of fillers(), for text taken word by word. Longer phrases are
// covered by their parts: "nao posso esquecer de" goes as "nao", "posso", "esquecer" and "de", so
// dropping one of those would leave the rest of the phrase standing.
const QStringList &leadingWords()
{
    static const QStringList list = {
        "eu", "e",   "tambem",  "ainda", "preciso",  "precisava", "tenho", "tem",   "que",
        "de", "vou", "ter",     "quero", "queria",   "devo",      "agora", "entao", "tipo",
        "ai", "so",  "lembrar", "nao",   "esquecer", "posso",     "gente", "a",     "enfim",
        "ah", "mas", "bom",     "logo",  "pra",      "para"};
    return list;
}

// Verbs that often take several objects: in "comprar leite, pao e ovos" the comma and the "e"
// separate things to buy, not tasks.
const QStringList &listVerbs()
{
    static const QStringList list = {"comprar", "compra",  "pegar",  "trazer",
                                     "levar",   "separar", "buscar", "encomendar"};
    return list;
}

// Verbs that often come before the one that names the task, as in "ir comprar" or "tentar ligar".
// looksLikeVerb cannot stand in for this list: it refuses "dar" as too short, "poder" as a
// lookalike and "vou" for its ending.
const QStringList &leadVerbs()
{
    static const QStringList list = {
        "ir",       "vou",     "vai",      "passar", "sair",     "voltar",    "dar",    "mandar",
        "deixar",   "tentar",  "comecar",  "parar",  "aprender", "conseguir", "poder",  "querer",
        "precisar", "lembrar", "esquecer", "ajudar", "ver",      "chegar",    "acabar", "terminar"};
    return list;
}

// Words looksLikeVerb must refuse although they end like an infinitive. Some are verbs as well:
// "jantar" is here because it also names a meal, and taskNouns() lists it as such. Entries under
// four letters, such as "bar" and "mar", already fail on length and would matter if that limit
// were lowered.
const QStringList &verbLookalikes()
{
    static const QStringList list = {
        "jantar",   "lugar",   "celular",  "mulher",       "colher",  "lazer",      "prazer",
        "qualquer", "militar", "familiar", "escolar",      "popular", "particular", "regular",
        "similar",  "titular", "dolar",    "colar",        "altar",   "polegar",    "radar",
        "acucar",   "luar",    "olhar",    "almoxarifado", "bar",     "mar",        "par",
        "hangar",   "nectar",  "salar",    "talher",       "poder",   "dever",      "ser",
        "lar",      "ar",      "bazar",    "devagar",      "sonhar",  "cadaver"};
    return list;
}

// Judges one folded word by its form, without context. "comprar" passes by its ending, "luar" is
// stopped by the lookalikes and "bar" by its length.
bool looksLikeVerb(const QString &word)
{
    // Comes first because these need no ending or length: "liga" is a command, and "ir" and "ver"
    // are under four letters. Other short infinitives, such as "ler" and "dar", give false.
    if (quickVerbs().contains(word) || word == QLatin1String("ir") || word == QLatin1String("ver"))
        return true;
    return word.size() >= 4 && !verbLookalikes().contains(word) &&
           (word.endsWith(QLatin1String("ar")) || word.endsWith(QLatin1String("er")) ||
            word.endsWith(QLatin1String("ir")));
}

// Gives an empty string for a word not in the table, which is how a caller learns that there is no
// infinitive. Several keys are nouns too ("trabalho", "estudo", "treino"), and "marco" is also
// March in monthNames(). The choice between the readings is not made here, so it has to come from
// the words around.
QString infinitiveOf(const QString &firstPerson)
{
    static const QHash<QString, QString> verbs = {{"levo", "levar"},
                                                  {"busco", "buscar"},
                                                  {"pego", "pegar"},
                                                  {"passo", "passar"},
                                                  {"faco", "fazer"},
                                                  {"ligo", "ligar"},
                                                  {"pago", "pagar"},
                                                  {"compro", "comprar"},
                                                  {"mando", "mandar"},
                                                  {"trago", "trazer"},
                                                  {"deixo", "deixar"},
                                                  {"vejo", "ver"},
                                                  {"corro", "correr"},
                                                  {"estudo", "estudar"},
                                                  {"trabalho", "trabalhar"},
                                                  {"arrumo", "arrumar"},
                                                  {"limpo", "limpar"},
                                                  {"lavo", "lavar"},
                                                  {"cozinho", "cozinhar"},
                                                  {"termino", "terminar"},
                                                  {"entrego", "entregar"},
                                                  {"respondo", "responder"},
                                                  {"escrevo", "escrever"},
                                                  {"treino", "treinar"},
                                                  {"vou", "ir"},
                                                  {"resolvo", "resolver"},
                                                  {"marco", "marcar"},
                                                  {"preparo", "preparar"},
                                                  {"organizo", "organizar"},
                                                  {"reviso", "revisar"},
                                                  {"envio", "enviar"},
                                                  {"confirmo", "confirmar"},
                                                  {"aviso", "avisar"}};
    return verbs.value(firstPerson);
}

// Nouns that name a task without a verb, as in "dentista amanha" or "reuniao as 10".
const QStringList &taskNouns()
{
    static const QStringList list = {
        "almoco",       "jantar",      "reuniao",    "consulta", "aula",      "curso",
        "prova",        "festa",       "dentista",   "medico",   "medica",    "treino",
        "academia",     "mercado",     "feira",      "farmacia", "banco",     "call",
        "entrevista",   "corte",       "missa",      "culto",    "show",      "cinema",
        "piano",        "ingles",      "leitura",    "terapia",  "yoga",      "correio",
        "cartorio",     "padaria",     "lavanderia", "oficina",  "posto",     "cabeleireiro",
        "barbeiro",     "veterinario", "manicure",   "shopping", "psicologa", "psicologo",
        "fisioterapia", "pilates"};
    return list;
}

// Monday first, so the index plus one is what QDate::dayOfWeek() returns: "quarta" is at index 2
// and Wednesday is day 3. Reordering the list would shift the days.
const QStringList &weekdayNames()
{
    static const QStringList names = {"segunda", "terca",  "quarta", "quinta",
                                      "sexta",   "sabado", "domingo"};
    return names;
}

// In calendar order, so the index plus one is the month number QDate uses: "marco" is at index 2,
// month 3.
const QStringList &monthNames()
{
    static const QStringList names = {"janeiro",  "fevereiro", "marco",    "abril",
                                      "maio",     "junho",     "julho",    "agosto",
                                      "setembro", "outubro",   "novembro", "dezembro"};
    return names;
}

namespace {

// The words numberValue adds up. Masculine and feminine forms and both spellings of a number
// ("dezesseis", "dezasseis") are keys of their own, as the lookup is exact. "cem" and "cento" are
// both 100, the first said alone and the second before a smaller number.
const QHash<QString, int> &numberWords()
{
    static const QHash<QString, int> words = {{"zero", 0},
                                              {"um", 1},
                                              {"uma", 1},
                                              {"dois", 2},
                                              {"duas", 2},
                                              {"tres", 3},
                                              {"quatro", 4},
                                              {"cinco", 5},
                                              {"seis", 6},
                                              {"sete", 7},
                                              {"oito", 8},
                                              {"nove", 9},
                                              {"dez", 10},
                                              {"onze", 11},
                                              {"doze", 12},
                                              {"treze", 13},
                                              {"catorze", 14},
                                              {"quatorze", 14},
                                              {"quinze", 15},
                                              {"dezesseis", 16},
                                              {"dezasseis", 16},
                                              {"dezessete", 17},
                                              {"dezassete", 17},
                                              {"dezoito", 18},
                                              {"dezenove", 19},
                                              {"dezanove", 19},
                                              {"vinte", 20},
                                              {"trinta", 30},
                                              {"quarenta", 40},
                                              {"cinquenta", 50},
                                              {"sessenta", 60},
                                              {"setenta", 70},
                                              {"oitenta", 80},
                                              {"noventa", 90},
                                              {"cem", 100},
                                              {"cento", 100},
                                              {"duzentos", 200},
                                              {"duzentas", 200},
                                              {"trezentos", 300},
                                              {"trezentas", 300},
                                              {"quatrocentos", 400},
                                              {"quatrocentas", 400},
                                              {"quinhentos", 500},
                                              {"quinhentas", 500},
                                              {"seiscentos", 600},
                                              {"seiscentas", 600},
                                              {"setecentos", 700},
                                              {"setecentas", 700},
                                              {"oitocentos", 800},
                                              {"oitocentas", 800},
                                              {"novecentos", 900},
                                              {"novecentas", 900},
                                              {"mil", 1000}};
    return words;
}

} // namespace

// A regular expression for a number from zero to 999, or "mil", in folded text. The groups inside
// do not capture, so it can be built into a larger pattern without shifting that pattern's group
// numbers.
const QString &spokenNumberPattern()
{
    // Each word ends where a letter does not follow, so that "dez" backs off in
    // "dezenove" and the longer word is tried.
    static const QString pattern = [] {
        const QString units =
            QStringLiteral("(?:uma|um|duas|dois|tres|quatro|cinco|seis|sete|oito|nove)(?![a-z])");
        const QString teens = QStringLiteral(
            "(?:dez|onze|doze|treze|catorze|quatorze|quinze|dezesseis|dezasseis|dezessete|"
            "dezassete|dezoito|dezenove|dezanove)(?![a-z])");
        const QString tens = QStringLiteral(
            "(?:vinte|trinta|quarenta|cinquenta|sessenta|setenta|oitenta|noventa)(?![a-z])");
        const QString hundreds = QStringLiteral(
            "(?:cem|cento|duzent[oa]s|trezent[oa]s|quatrocent[oa]s|quinhent[oa]s|seiscent[oa]s|"
            "setecent[oa]s|oitocent[oa]s|novecent[oa]s)(?![a-z])");
        // A ten may take a unit ("trinta e cinco"), while a teen or a unit stands alone. In "dez e
        // cinco" the match therefore ends after "dez".
        const QString belowHundred =
            QStringLiteral("(?:%1(?:\\s+e\\s+%2)?|%3|%2)").arg(tens, units, teens);
        // A hundred may be followed by anything below a hundred: "cento e vinte e cinco" matches
        // whole. The lookbehind keeps a match from starting inside a word, such as at the "um" of
        // "algum". "zero" and "mil" join no compound here.
        return QStringLiteral("(?<![a-z])(?:%1(?:\\s+e\\s+%2)?|%2|(?:zero|mil)(?![a-z]))")
            .arg(hundreds, belowHundred);
    }();
    return pattern;
}

// Adds exactly one capture group, around the whole number, and a caller that puts its own groups
// after it must count it. Digits need no word end, so "30min" gives "30".
const QString &numberPattern()
{
    static const QString pattern =
        QStringLiteral("(\\d+|") + spokenNumberPattern() + QStringLiteral(")");
    return pattern;
}

// Takes the text numberPattern captured, digits or words, and gives its value or -1 when it is no
// number. Zero is a valid result, so callers have to test for a negative value, not for 0.
int numberValue(const QString &said)
{
    const QString text = said.trimmed();
    if (!text.isEmpty() && text.at(0).isDigit()) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // A cap rather than an error: a number too large is still a number, and can be told apart
        // from text that is none. A million fits an int with room to spare, even multiplied by 60
        // to turn hours into minutes.
        constexpr qint64 kHuge = 1000000;
        // toLongLong fails both on stray characters and on overflow, and this loop separates the
        // two: "12h" gives -1, while a row of thirty nines goes on to the cap.
        for (const QChar c : text) {
            if (!c.isDigit())
                return -1;
        }
        return ok ? int(std::min(value, kHuge)) : int(kHuge);
    }
    int total = 0;
    bool any = false;
    // The values are summed with no check of their order: "cento e vinte e cinco" is 100 + 20 + 5
    // = 125, but "cinco vinte" would give 25 as well. Sound grammar is left to
    // spokenNumberPattern.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "e" is skipped after a number word but not before the first, so "e vinte" is refused.
        if (word == QLatin1String("e") && any)
            continue;
        const auto found = numberWords().constFind(word);
        // One unknown word voids the whole text, so part of a phrase is not taken for its value.
        if (found == numberWords().constEnd())
            return -1;
        total += *found;
        any = true;
    }
    // Tells "zero", whose total is 0, from empty text, which gives -1.
    return any ? total : -1;
}

// Tests a single word: digits, the joining "e" and a phrase like "vinte e cinco" give false. "um"
// and "uma" give true even where they are articles.
bool isNumberWord(const QString &word)
{
    return numberWords().contains(word);
}

// The index plus one is the rank: "terceiro" is at index 2. feminineOrdinals() has the same ranks
// at the same indexes, and the two must stay in step.
const QStringList &ordinals()
{
    static const QStringList list = {"primeiro", "segundo", "terceiro", "quarto", "quinto",
                                     "sexto",    "setimo",  "oitavo",   "nono",   "decimo"};
    return list;
}

// Four of these are weekday names too, at other indexes: "quarta" is at 3 here, the fourth, and at
// 2 in weekdayNames(), Wednesday. The caller has to settle which is meant before using an index.
const QStringList &feminineOrdinals()
{
    static const QStringList list = {"primeira", "segunda", "terceira", "quarta", "quinta",
                                     "sexta",    "setima",  "oitava",   "nona",   "decima"};
    return list;
}

// Phrases that put an item at the end. "por ultimo", "por fim" and "finalmente" are in
// sequenceWords() as well, so code that tells last from merely next has to look here first.
const QStringList &lastMarkers()
{
    static const QStringList list = {"por ultimo",    "por fim",    "finalmente", "pra terminar",
                                     "para terminar", "pra fechar", "para fechar"};
    return list;
}

// Drawn-out sounds are listed one length at a time because the match is exact. A single "e" is not
// among them: it is the word "and" and joins items.
const QStringList &hesitations()
{
    static const QStringList list = {"hum", "humm", "hummm", "hm",  "hmm", "hmmm", "ahn",
                                     "ahm", "uhm",  "uh",    "uhn", "ah",  "ahh",  "ahhh",
                                     "eee", "eeee", "eh",    "ehh", "hein"};
    return list;
}

// Words that may surround a figure without naming a task. In "acho que vai dar uns 40" each word
// beside the number is listed, so nothing is left that could be a new item. "levo o carro" keeps
// "carro", which is not here. Adding a word that can name a task would make such a sentence look
// empty.
const QStringList &restatingWords()
{
    static const QStringList list = {
        "eu",    "faco",    "fico",   "gasto",  "levo",   "uso",   "preciso", "vou",
        "quero", "reservo", "separo", "dedico", "coloco", "boto",  "em",      "de",
        "uns",   "umas",    "so",     "mais",   "ou",     "menos", "la",      "ai",
        "isso",  "aquilo",  "nisso",  "pra",    "para",   "pro",   "no",      "na",
        "o",     "a",       "os",     "as",     "e",      "mas",   "entao",   "acho",
        "que",   "deve",    "vai",    "ser",    "dar",    "da",    "do"};
    return list;
}

} // namespace orvalo::service::assistant
