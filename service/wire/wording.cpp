/*
 * Turns each Reply into its user-facing sentence, its DomainError kind and, for a few, a
 * machine-readable code. A constant table holds one row per Reply, and a reply's numeric value is
 * its index there, so lookup needs no search. Checks run by the compiler stop the build when the
 * table and the enumeration drift apart or a sentence is repeated or empty. The public functions
 * at the end go through one lookup and differ in what they wrap the sentence in: plain text, an
 * error with kind and code, or a list of problems.
 */
#include "service/wire/wording.h"

#include <iterator>

namespace orvalo::service::wire {

namespace {

using Kind = DomainError::Kind;

// One row of the table. It holds only enumerators and pointers to string literals, so the whole
// table can be a compile-time constant and needs no construction at start-up. A row that gives no
// code gets the empty one from the default.
struct Wording
{
    // Not read when a sentence is looked up, which goes by position alone; it is here so that
    // everyReplyInOrder can prove the position right.
    Reply reply;
    // What a rule that throws it fails with; the HTTP layer gives its own refusals
    // their statuses itself.
    Kind kind;
    // UTF-8, since the sentences carry accents, so it has to be decoded with fromUtf8. Place
    // markers such as %1 stay in it as written.
    const char *text;
    // For the client to tell failures apart without reading the sentence.
    const char *code = "";
};

// In the order of Reply.
// clang-format off
constexpr Wording kWording[] = {
    {Reply::InternalError, Kind::Internal, "Erro interno do servidor."},
    {Reply::DatabaseUnavailable, Kind::Unavailable, "Banco de dados indisponível. Tente novamente."},
    {Reply::RecordConflict, Kind::Conflict, "O registro conflita com outro existente."},
    {Reply::OutOfMemory, Kind::Unavailable, "Servidor sem memória para concluir. Tente novamente."},

    {Reply::MalformedRequest, Kind::Invalid, "Requisição HTTP malformada."},
    {Reply::HeadTooLarge, Kind::Invalid, "Os cabeçalhos da requisição são grandes demais."},
    {Reply::BodyTooLarge, Kind::Invalid, "O corpo da requisição é grande demais."},
    {Reply::TargetTooLong, Kind::Invalid, "O endereço da requisição é longo demais."},
    {Reply::HttpVersionUnsupported, Kind::Invalid, "Versão de HTTP não suportada."},
    {Reply::MethodUnsupported, Kind::Invalid, "Método não suportado."},
    {Reply::HostMissing, Kind::Invalid, "A requisição não tem o cabeçalho Host."},
    {Reply::TransferCodingUnsupported, Kind::Invalid, "Codificação de transferência não suportada."},
    {Reply::ExpectationUnsupported, Kind::Invalid, "Expectativa não suportada."},
    {Reply::RequestTimedOut, Kind::Invalid, "A requisição demorou demais para chegar."},
    {Reply::TooManyConnections, Kind::TooManyAttempts, "Conexões demais a partir deste endereço."},
    {Reply::MethodNotAllowed, Kind::Invalid, "Método não permitido para este endereço."},
    {Reply::AddressNotFound, Kind::NotFound, "Endereço não encontrado."},
    {Reply::BodyTextUnsound, Kind::Invalid,
     "O corpo da requisição tem texto inválido (UTF-8 ou escape \\u)."},
    {Reply::BodyNotJson, Kind::Invalid, "O corpo da requisição não é um JSON válido."},
    {Reply::BodyNotObject, Kind::Invalid, "O corpo da requisição deve ser um objeto JSON."},

    {Reply::FieldRequired, Kind::Invalid, "%1 é obrigatório"},
    {Reply::FieldNotNullable, Kind::Invalid, "%1 não pode ser nulo"},
    {Reply::FieldNotText, Kind::Invalid, "%1 deve ser um texto"},
    {Reply::FieldBlank, Kind::Invalid, "%1 não pode ficar vazio"},
    {Reply::FieldTooLong, Kind::Invalid, "%1 deve ter no máximo %2 caracteres"},
    {Reply::FieldNotOneOf, Kind::Invalid, "%1 deve ser um destes valores: %2"},
    {Reply::FieldNotTimeOfDay, Kind::Invalid, "%1 deve estar no formato HH:MM"},
    {Reply::FieldNotUuid, Kind::Invalid, "%1 deve ser um UUID"},
    {Reply::FieldNotTimestamp, Kind::Invalid, "%1 deve ser uma data e hora ISO 8601"},
    {Reply::FieldNotWholeNumber, Kind::Invalid, "%1 deve ser um número inteiro entre %2 e %3"},
    {Reply::FieldNotBoolean, Kind::Invalid, "%1 deve ser verdadeiro ou falso"},
    {Reply::FieldNotWeekdays, Kind::Invalid, "%1 deve ser uma lista de números inteiros de 0 a 6"},
    {Reply::FieldNotUuidList, Kind::Invalid, "%1 deve ser uma lista de até %2 UUIDs"},
    {Reply::FieldNotOnlyUuids, Kind::Invalid, "%1 deve conter apenas UUIDs"},
    {Reply::FieldEmptyList, Kind::Invalid, "%1 deve ter ao menos um item"},
    {Reply::FieldNotList, Kind::Invalid, "%1 deve ser uma lista"},
    {Reply::FieldTooManyItems, Kind::Invalid, "%1 deve ter no máximo %2 itens"},
    {Reply::FieldNotObject, Kind::Invalid, "%1 deve ser um objeto"},
    {Reply::QueryNotBoolean, Kind::Invalid, "%1 deve ser true ou false"},
    {Reply::EndTimeNotAfterStartTime, Kind::Invalid, "endTime deve ser posterior a startTime"},
    {Reply::EndDateNotAfterStartDate, Kind::Invalid, "endDate deve ser posterior a startDate"},
    {Reply::EndTimeSameAsStartTime, Kind::Invalid, "endTime deve ser diferente de startTime"},
    {Reply::EmailInvalid, Kind::Invalid, "email deve ser um endereço de e-mail válido"},
    {Reply::PasswordTooShort, Kind::Invalid, "password deve ter ao menos 6 caracteres"},
    {Reply::PhoneInvalid, Kind::Invalid, "phone deve ter 10 ou 11 dígitos"},
    {Reply::PauseWithoutTimes, Kind::Invalid, "%1 precisa de startTime e endTime"},
    {Reply::PauseNotBlocked, Kind::Invalid, "%1 deve ser blocked"},

    {Reply::EmailTaken, Kind::Conflict, "Já existe uma conta com esse e-mail."},
    {Reply::UserNotFound, Kind::NotFound, "Usuário não encontrado."},
    {Reply::WrongCredentials, Kind::Unauthenticated, "E-mail ou senha incorretos."},
    {Reply::TooManySignIns, Kind::TooManyAttempts,
     "Muitas tentativas de login. Aguarde alguns minutos e tente novamente."},
    {Reply::TooManySignUps, Kind::TooManyAttempts,
     "Muitas contas criadas a partir deste endereço. Tente novamente mais tarde."},
    {Reply::SessionExpired, Kind::Unauthenticated, "Sessão expirada. Entre novamente."},
    {Reply::AuthenticationRequired, Kind::Unauthenticated, "Autenticação necessária."},
    {Reply::AccessTokenInvalid, Kind::Unauthenticated, "Token de acesso inválido ou expirado."},

    {Reply::TaskNotFound, Kind::NotFound, "Tarefa não encontrada."},
    {Reply::TaskNotFoundById, Kind::NotFound, "Tarefa não encontrada: %1"},
    {Reply::TaskAlreadyScheduled, Kind::Conflict, "Esta tarefa já tem um horário na agenda."},
    {Reply::TaskAlreadyScheduledById, Kind::Conflict, "A tarefa %1 já tem um horário na agenda."},
    {Reply::OnlyStandaloneCanceled, Kind::Invalid, "Apenas eventos avulsos podem ser cancelados."},
    {Reply::NoFreeSlotFor, Kind::Unprocessable, "Não há horário livre para: %1"},
    {Reply::ScheduleNotFound, Kind::NotFound, "Agendamento não encontrado."},
    {Reply::ScheduleNotFoundById, Kind::NotFound, "Agendamento não encontrado: %1"},
    {Reply::CategoryNotFound, Kind::NotFound, "Categoria não encontrada."},
    {Reply::CategoryNameTaken, Kind::Conflict, "Já existe uma categoria com esse nome."},
    {Reply::CategoryInUse, Kind::Conflict,
     "Essa categoria ainda está em uso por tarefas ou agendamentos."},
    {Reply::RoutineNotFound, Kind::NotFound, "Rotina não encontrada."},
    {Reply::MappingNotFound, Kind::NotFound, "Associação não encontrada."},

    {Reply::ConversationNotFound, Kind::NotFound, "Conversa não encontrada."},
    {Reply::SourceMessageNotFound, Kind::NotFound, "Mensagem de origem não encontrada."},
    {Reply::AudioNotFormData, Kind::UnsupportedMedia, "Envie o áudio como multipart/form-data."},
    {Reply::FormWithoutBoundary, Kind::Invalid, "Corpo multipart sem delimitador."},
    {Reply::AudioFieldMissing, Kind::Invalid, "Envie o áudio no campo \"audio\"."},
    {Reply::AudioEmpty, Kind::Invalid, "O áudio enviado está vazio."},
    {Reply::AudioTypeUnsupported, Kind::UnsupportedMedia, "Formato de áudio não suportado."},
    {Reply::AudioNotOpus, Kind::Invalid,
     "Formato de áudio não suportado: envie Opus em Ogg ou WebM."},
    {Reply::AudioTruncated, Kind::Invalid, "O áudio chegou incompleto. Grave de novo."},
    {Reply::AudioCorrupt, Kind::Invalid,
     "O áudio está danificado e não pôde ser lido. Grave de novo."},
    {Reply::AudioTooLong, Kind::Invalid, "O áudio é longo demais: grave notas de até %1 minutos."},
    {Reply::AudioUnreadable, Kind::Invalid, "O áudio não pôde ser lido."},
    {Reply::TranscriptionFailed, Kind::UpstreamFailed,
     "Não foi possível transcrever o áudio agora. Tente novamente em instantes."},
    {Reply::TranscriptionUnavailable, Kind::Unavailable,
     "A transcrição de áudio não está disponível neste servidor. Digite sua mensagem."},
    {Reply::TranscriptionBusy, Kind::Unavailable,
     "Muitas notas de voz ao mesmo tempo. Tente de novo em instantes."},
    {Reply::TranscriptionStopping, Kind::Unavailable,
     "O serviço está parando. Tente de novo em instantes."},
    {Reply::TranscriptionInterrupted, Kind::Unavailable, "A transcrição foi interrompida."},
    {Reply::VoiceModelMissing, Kind::Unavailable,
     "Nenhum modelo de voz está instalado. Baixe um em Configurações, Voz.",
     "TRANSCRIPTION_MODEL_MISSING"},
    {Reply::VoiceModelDamaged, Kind::Unavailable,
     "O modelo de voz está danificado. Baixe-o de novo em Configurações, Voz.",
     "TRANSCRIPTION_MODEL_DAMAGED"},
    {Reply::VoiceUnsupportedHere, Kind::Unavailable,
     "A transcrição de voz não funciona neste computador."},
};
// clang-format on

constexpr bool sameText(const char *a, const char *b)
{
    // The end of b needs no test of its own: its terminator differs from any character of a that
    // is not the terminator, so the loop stops there too and never reads past either text.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    // Equal only if both stopped at their terminators. For "ab" and "abc" the loop ends with a at
    // its terminator and b at 'c', which gives false.
    return *a == *b;
}

// Proves that a reply's value can serve as its index in the table. This relies on the enumerators
// keeping their implicit values from 0 and on Count staying last.
constexpr bool everyReplyInOrder()
{
    for (std::size_t i = 0; i < std::size(kWording); ++i) {
        // A row that is swapped, repeated or left out in the middle shows up here: without the
        // RecordConflict row, index 2 would hold OutOfMemory, whose value is 3.
        if (std::size_t(kWording[i].reply) != i)
            return false;
    }
    // Rows missing at the end leave all the others at their right index, so only the length gives
    // them away.
    return std::size(kWording) == std::size_t(Reply::Count);
}

// Compares each sentence with those after it, so every pair is looked at once. The cost grows with
// the square of the table but is paid while compiling, not at run time.
constexpr bool eachSentenceOnce()
{
    for (std::size_t i = 0; i < std::size(kWording); ++i) {
        if (*kWording[i].text == '\0')
            return false;
        for (std::size_t j = i + 1; j < std::size(kWording); ++j) {
            if (sameText(kWording[i].text, kWording[j].text))
                return false;
        }
    }
    return true;
}

// wordingOf depends on this: a Reply added without its row, or in another place than its row,
// fails the build instead of answering with a neighbour's sentence.
static_assert(everyReplyInOrder(), "every Reply has its row, in the order of the enumeration");
static_assert(eachSentenceOnce(), "every sentence is written once, and none is empty");

// The reference points into the constant table, so it stays valid for the life of the program.
const Wording &wordingOf(Reply reply)
{
    const auto index = std::size_t(reply);
    // A value outside the table, Reply::Count included, falls back to row 0, the internal error. A
    // negative value becomes a huge index in the unsigned conversion and ends there too.
    return index < std::size(kWording) ? kWording[index] : kWording[0];
}

} // namespace

QString text(Reply reply)
{
    return QString::fromUtf8(wordingOf(reply).text);
}

// Fills no place markers, so it suits sentences without them; a %1 would reach the client as it
// stands.
DomainError error(Reply reply)
{
    const Wording &wording = wordingOf(reply);
    return DomainError(wording.kind, QString::fromUtf8(wording.text),
                       QString::fromLatin1(wording.code));
}

DomainError error(Reply reply, const QString &detail)
{
    const Wording &wording = wordingOf(reply);
    // One arg call fills the lowest-numbered marker only: TaskNotFoundById with "42" ends in ":
    // 42", while FieldTooLong would keep its %2. Sentences with several markers have to be filled
    // from text() instead.
    return DomainError(wording.kind, QString::fromUtf8(wording.text).arg(detail),
                       QString::fromLatin1(wording.code));
}

// The kind is Invalid whatever the reply's row says, and the row's code is not passed on.
DomainError problem(Reply reply)
{
    // The sentence goes in as a list of one, so a single problem takes the same form as several.
    // Its markers are not filled here.
    return DomainError(Kind::Invalid, QStringList{text(reply)});
}

} // namespace orvalo::service::wire
