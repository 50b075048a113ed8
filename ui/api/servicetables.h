/*
 * Bundles the service objects so that one ServiceTables gives access to them all through a single
 * shared ApiClient.
 */
#pragma once

#include "agentservice.h"
#include "authservice.h"
#include "categoryservice.h"
#include "conversationservice.h"
#include "googlecalendarservice.h"
#include "routineservice.h"
#include "scheduleservice.h"
#include "taskservice.h"
#include "userservice.h"

#include <functional>

namespace orvalo::ui {

// Every table of operations on the planning service, over one window's client.
struct ServiceTables
{
    // Only auth receives the storage and only task the completion callback. RoutineService and
    // ScheduleService keep `api` by reference, so the client must outlive this struct.
    ServiceTables(ApiClient &api, AuthStorage &storage, std::function<void()> onTaskCompleted = {})
        : auth(api, storage), user(api), task(api, std::move(onTaskCompleted)), schedule(api),
          category(api), google(api), conversation(api), agent(api), routine(api)
    {}

    AuthService auth;
    UserService user;
    TaskService task;
    ScheduleService schedule;
    CategoryService category;
    GoogleCalendarService google;
    ConversationService conversation;
    AgentService agent;
    RoutineService routine;
};

} // namespace orvalo::ui
