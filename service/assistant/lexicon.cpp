#include "service/assistant/lexicon.h"

#include <QHash>

namespace orvalo::service::assistant {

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

const QStringList &danglingWords()
{
    static const QStringList list = {"e",    "de",     "do",   "da",     "pra", "pro", "para",
                                     "na",   "no",     "em",   "as",     "a",   "o",   "por",
                                     "que",  "com",    "ate",  "ao",     "la",  "so",  "tipo",
                                     "leva", "demora", "dura", "durante"};
    return list;
}

const QStringList &loneWords()
{
    static const QStringList list = {"e", "de", "tenho", "preciso", "tambem", "que"};
    return list;
}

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

const QStringList &matchStopWords()
{
    static const QStringList stop = {
        "para",   "pra",    "pro",  "com",  "uma",  "umas", "uns",  "que",   "das", "dos", "tarefa",
        "aquela", "aquele", "essa", "esse", "esta", "este", "isso", "minha", "meu", "sua", "seu"};
    return stop;
}

const QStringList &weekdayNames()
{
    static const QStringList names = {"segunda", "terca",  "quarta", "quinta",
                                      "sexta",   "sabado", "domingo"};
    return names;
}

const QString &numberPattern()
{
    static const QString pattern = QStringLiteral(
        "(\\d+|uma?|dois|duas|tres|quatro|cinco|seis|dez|quinze|vinte|trinta|quarenta e "
        "cinco|quarenta|noventa)");
    return pattern;
}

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

} // namespace orvalo::service::assistant
