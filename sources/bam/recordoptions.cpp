#include "bam/recordoptions.h"

namespace Quor::Ferlo {

using namespace Bam;

// Every option falls back to its value 0 when the JSON value is no string.
#define FERLO_OPTION_CONVERTER(Type, name)                                                                       \
    template<>                                                                                                   \
    Type::Enum fromJsonValue<Type::Enum>(const QJsonValue &value)                                                \
    {                                                                                                            \
        return enumFromJsonValue(value, name, Type::Enum(0));                                                    \
    }

FERLO_OPTION_CONVERTER(IngredientType, "IngredientType::Enum")
FERLO_OPTION_CONVERTER(RecipeType, "RecipeType::Enum")
FERLO_OPTION_CONVERTER(IndicatorType, "IndicatorType::Enum")
FERLO_OPTION_CONVERTER(AlarmType, "AlarmType::Enum")
FERLO_OPTION_CONVERTER(CodecType, "CodecType::Enum")
FERLO_OPTION_CONVERTER(PlayerType, "PlayerType::Enum")
FERLO_OPTION_CONVERTER(CloseDirection, "CloseDirection::Enum")
FERLO_OPTION_CONVERTER(PanelType, "PanelType::Enum")
FERLO_OPTION_CONVERTER(BusBinding, "BusBinding::Enum")
FERLO_OPTION_CONVERTER(CommandTag, "CommandTag::Enum")
FERLO_OPTION_CONVERTER(VideoSource, "VideoSource::Enum")
FERLO_OPTION_CONVERTER(VerticesSchema, "VerticesSchema::Enum")
FERLO_OPTION_CONVERTER(IndecesSchema, "IndecesSchema::Enum")
FERLO_OPTION_CONVERTER(Algorithm, "AlgorithmType::Enum")
FERLO_OPTION_CONVERTER(Encoding, "Encoding::Enum")

#undef FERLO_OPTION_CONVERTER

} // namespace Quor::Ferlo
