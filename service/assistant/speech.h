#pragma once

#include <QString>

// What people say around their tasks when they type fast or talk: abbreviations, words
// addressed to Mavi, fillers. Mavi reads the tasks from what is left.
namespace orvalo::service::assistant {

// The text with chat abbreviations written out ("hj" "hoje", "q" "que"), fillers that
// carry nothing ("né", "sem falta") dropped, and the words addressed to Mavi at the
// start ("vc pode colocar aí pra mim:") and at the end ("valeu", "só isso") left out.
QString normalise(const QString &text);

} // namespace orvalo::service::assistant
