// The operations on the metered model service's request records, compiled once here.
#include "types/paid_model_requests.hpp"

template struct wendle::types::RecordIo<wendle::types::FeeAuthorization>;
template struct wendle::types::RecordIo<wendle::types::RechargePreparation>;
template struct wendle::types::RecordIo<wendle::types::AiPreparation>;
template struct wendle::types::RecordIo<wendle::types::AiSend>;
template struct wendle::types::RecordIo<wendle::types::GrantRequest>;
