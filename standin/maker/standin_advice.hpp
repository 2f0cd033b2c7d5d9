// The stand-in model's answer to a watermark-AI material: it judges every candidate the material
// shows it, as a model given the material would, so that the candidates a user prepared are
// judged. The answer is the raw advice the engine accepts (only "reviews" and "discoveries").
#pragma once

#include <string>
#include <string_view>

namespace wendle::standin::maker {

// The advice text for the material `body` (the engine's frozen request): one review, a
// watermark, for each entry of its "candidates" that names a "candidateId"; no reviews for a
// body of any other form.
std::string standin_advice(std::string_view body);

}  // namespace wendle::standin::maker
