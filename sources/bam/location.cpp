/*
 * Ties the members of the location records to their JSON keys, one table for each record. The kind
 * of each table entry decides how a value is read: a required or optional value, an enum key, a
 * nested record, or a list of values or records. The macros at the end give each record its fill,
 * which works from that table, so a new member needs a table entry to be read. Inherited members
 * are listed too: id and key stand in the table of the record that inherits them.
 */
#include "bam/location.h"

#include "bam/attributes/fieldtable.h"

namespace Quor::Ferlo::Bam {

// Only anchor is read by enumKey; type and subginery_type go through required.
FERLO_FIELD_TABLE(Widget, required(&C::title, "title"), required(&C::enginery_id, "enginery_id"),
                  required(&C::type, "type"), required(&C::subginery_type, "subginery_type"),
                  enumKey(&C::anchor, "anchor"), required(&C::shift_x, "shift_x"), required(&C::shift_y, "shift_y"),
                  required(&C::width, "width"), required(&C::height, "height"))

FERLO_FIELD_TABLE(Arrangement::Model, required(&C::id, "id"), required(&C::visibility, "visibility"),
                  required(&C::position, "position"))

FERLO_FIELD_TABLE(Arrangement, required(&C::title, "title"), required(&C::position, "position"),
                  required(&C::center, "center"), recordList(&C::models, "models"), recordList(&C::widget, "widget"))

FERLO_FIELD_TABLE(Transition, required(&C::locationID, "locationID"), required(&C::sameLevel, "sameLevel"))

FERLO_FIELD_TABLE(Control, required(&C::engineryID, "engineryID"), required(&C::clickable, "clickable"),
                  nested(&C::controlArrangement, "controlArrangement"))

FERLO_FIELD_TABLE(Location::Model, required(&C::id, "id"), recordList(&C::transitions, "transitions"),
                  recordList(&C::controls, "controls"))

FERLO_FIELD_TABLE(Location, required(&C::id, "id"), required(&C::key, "key"), required(&C::name, "name"),
                  optional(&C::label, "label"), optional(&C::title, "title"), valueList(&C::navigations, "navigations"),
                  recordList(&C::arrangements, "arrangements"), recordList(&C::models, "models"),
                  valueList(&C::statusBar, "statusBar"))

FERLO_FILL_BY_TABLE(Widget)
FERLO_FILL_BY_TABLE(Arrangement::Model)
FERLO_FILL_BY_TABLE(Arrangement)
FERLO_FILL_BY_TABLE(Transition)
FERLO_FILL_BY_TABLE(Control)
FERLO_FILL_BY_TABLE(Location::Model)
FERLO_FILL_BY_TABLE(Location)

} // namespace Quor::Ferlo::Bam
