; The cases of the GIMP plug-in's test, for Script-Fu in GIMP's batch mode. (run-case NAME KIND
; PRECISION WIDTH HEIGHT SELECTION) makes a layer of KIND ("rgb", "rgba", "grey", "greya") at
; (3, 2) on a canvas 5 x 4 larger, every pixel different and off the 8-bit steps at the higher
; precisions, selects SELECTION ((x y w h) in image coordinates, or #f: none), runs the plug-in
; and tells its outcome, whether the image is dirty, whether the layer is byte for byte the
; same, its offsets, and the layer's bytes before and after (DUMP NAME PHASE BYTES-PER-PIXEL:
; pixels row by row, each its bytes joined by commas).

(define (layer-bytes layer)
  (let* ((width (car (gimp-drawable-width layer)))
         (height (car (gimp-drawable-height layer)))
         (parts '()))
    (do ((y 0 (+ y 1))) ((= y height))
      (do ((x 0 (+ x 1))) ((= x width))
        (let ((pixel (vector->list (cadr (gimp-drawable-get-pixel layer x y)))))
          (set! parts (cons (string-append (number->string (car pixel))
                                           (apply string-append
                                                  (map (lambda (b) (string-append "," (number->string b)))
                                                       (cdr pixel)))
                                           " ")
                            parts)))))
    (apply string-append (reverse parts))))

(define (pattern kind x y)
  ; Each channel below 150: the painted colour (10, 200, 30) and its grey differ from all.
  (let ((r (modulo (+ (* x 37) (* y 11) 5) 150))
        (g (modulo (+ (* x 5) (* y 13) 1) 150))
        (b (modulo (+ (* x y 7) 13) 150))
        (a (- 255 (modulo (* (+ x y) 17) 200))))
    (cond ((equal? kind "rgb") (vector r g b))
          ((equal? kind "rgba") (vector r g b a))
          ((equal? kind "grey") (vector (modulo (+ r g) 150)))
          (else (vector (modulo (+ r g) 150) a)))))

(define (run-case name kind precision width height selection)
  (let* ((grey (or (equal? kind "grey") (equal? kind "greya")))
         (image (car (gimp-image-new (+ width 5) (+ height 4) (if grey GRAY RGB))))
         (type (cond ((equal? kind "rgb") RGB-IMAGE) ((equal? kind "rgba") RGBA-IMAGE)
                     ((equal? kind "grey") GRAY-IMAGE) (else GRAYA-IMAGE)))
         (layer (car (gimp-layer-new image width height type "layer" 100 LAYER-MODE-NORMAL))))
    (gimp-image-undo-disable image)
    (gimp-image-insert-layer image layer 0 0)
    (gimp-layer-set-offsets layer 3 2)
    (do ((y 0 (+ y 1))) ((= y height))
      (do ((x 0 (+ x 1))) ((= x width))
        (let ((pixel (pattern kind x y)))
          (gimp-drawable-set-pixel layer x y (vector-length pixel) pixel))))
    (if (not (= (car (gimp-image-get-precision image)) precision))
        (gimp-image-convert-precision image precision))
    (set! layer (car (gimp-image-get-active-layer image)))
    ; A curve at the layer's own precision: at 16 bits and more, values between the 8-bit steps.
    (gimp-drawable-levels layer HISTOGRAM-VALUE 0.0 1.0 TRUE 0.8 0.0 1.0 TRUE)
    (if selection
        (gimp-image-select-rectangle image CHANNEL-OP-REPLACE (car selection) (cadr selection)
                                     (caddr selection) (cadddr selection))
        (gimp-selection-none image))
    (gimp-image-undo-enable image)
    (gimp-image-clean-all image)
    (let* ((bpp (number->string (car (gimp-drawable-bpp layer))))
           (before (layer-bytes layer))
           (outcome (catch "failed" (plug-in-lumivex-repair RUN-NONINTERACTIVE image layer) "ran"))
           (after (layer-bytes layer))
           (offsets (gimp-drawable-offsets layer)))
      (gimp-message (string-append "OUTCOME " name " " outcome
                                   " DIRTY " (number->string (car (gimp-image-is-dirty image)))
                                   " SAME " (if (string=? before after) "1" "0")
                                   " OFFSETS " (number->string (car offsets)) " "
                                   (number->string (cadr offsets))))
      (gimp-message (string-append "DUMP " name " before " bpp ": " before))
      (gimp-message (string-append "DUMP " name " after " bpp ": " after)))
    (gimp-image-delete image)))
