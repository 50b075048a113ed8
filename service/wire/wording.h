#pragma once

#include "service/wire/domainerror.h"

#include <QString>

namespace orvalo::service::wire {

// Every sentence the service answers a failure with, worded once (wording.cpp):
// those of the rules, of storage and of the HTTP layer, and the problems a 400
// lists, where %1 is the field and %2, %3 what it may hold. Google's flows word
// theirs in google/wording, and Mavi's replies are in assistant/replies.
enum class Reply {
    InternalError,
    DatabaseUnavailable,
    RecordConflict,
    OutOfMemory,

    // Requests the HTTP layer refuses, each with a status of its own.
    MalformedRequest,
    HeadTooLarge,
    BodyTooLarge,
    TargetTooLong,
    HttpVersionUnsupported,
    MethodUnsupported,
    HostMissing,
    TransferCodingUnsupported,
    ExpectationUnsupported,
    RequestTimedOut,
    TooManyConnections,
    MethodNotAllowed,
    AddressNotFound,
    BodyTextUnsound,
    BodyNotJson,
    BodyNotObject,

    // What a 400 lists.
    FieldRequired,
    FieldNotNullable,
    FieldNotText,
    FieldBlank,
    FieldTooLong,
    FieldNotOneOf,
    FieldNotTimeOfDay,
    FieldNotUuid,
    FieldNotTimestamp,
    FieldNotWholeNumber,
    FieldNotBoolean,
    FieldNotWeekdays,
    FieldNotUuidList,
    FieldNotOnlyUuids,
    FieldEmptyList,
    FieldNotList,
    FieldTooManyItems,
    FieldNotObject,
    QueryNotBoolean,
    EndTimeNotAfterStartTime,
    EndDateNotAfterStartDate,
    EndTimeSameAsStartTime,
    EmailInvalid,
    PasswordTooShort,
    PhoneInvalid,
    PauseWithoutTimes,
    PauseNotBlocked,

    // Accounts and sessions.
    EmailTaken,
    UserNotFound,
    WrongCredentials,
    TooManySignIns,
    TooManySignUps,
    SessionExpired,
    AuthenticationRequired,
    AccessTokenInvalid,

    // Planning; %1 is the record's identity where there is one.
    TaskNotFound,
    TaskNotFoundById,
    TaskAlreadyScheduled,
    TaskAlreadyScheduledById,
    OnlyStandaloneCanceled,
    NoFreeSlotFor,
    ScheduleNotFound,
    ScheduleNotFoundById,
    CategoryNotFound,
    CategoryNameTaken,
    CategoryInUse,
    RoutineNotFound,
    MappingNotFound,

    // Mavi and voice notes.
    ConversationNotFound,
    SourceMessageNotFound,
    AudioNotFormData,
    FormWithoutBoundary,
    AudioFieldMissing,
    AudioEmpty,
    AudioTypeUnsupported,
    AudioNotOpus,
    AudioTruncated,
    AudioCorrupt,
    AudioTooLong,
    AudioUnreadable,
    TranscriptionFailed,
    TranscriptionUnavailable,
    TranscriptionBusy,
    TranscriptionStopping,
    TranscriptionInterrupted,
    VoiceModelMissing,
    VoiceModelDamaged,
    VoiceUnsupportedHere,

    Count
};

// The sentence, with its %1, %2… still to fill.
QString text(Reply reply);
// The failure `reply` names, of its kind and with its code; %1 filled with `detail`.
DomainError error(Reply reply);
DomainError error(Reply reply, const QString &detail);
// A 400 that lists the one problem `reply` names.
DomainError problem(Reply reply);

} // namespace orvalo::service::wire
